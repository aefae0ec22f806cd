/*
 * Makes a base table row through View::make with an empty frame, the style and the reuse
 * identifier.
 */
#include "core/QVBaseTableViewCell.h"

std::shared_ptr<QVBaseTableViewCell> QVBaseTableViewCell::create(ui::TableViewCellStyle style, std::string reuseIdentifier)
{
    return View::make<QVBaseTableViewCell>({}, style, std::move(reuseIdentifier));
}
