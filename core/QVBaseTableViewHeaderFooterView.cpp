/*
 * Makes the base section header or footer view with an empty frame and a reuse identifier, and on
 * awakeFromNib gives its content view a flexible width and height.
 */
#include "core/QVBaseTableViewHeaderFooterView.h"

#include "platform/ui/AutoresizingMask.h"

std::shared_ptr<QVBaseTableViewHeaderFooterView> QVBaseTableViewHeaderFooterView::create(std::string reuseIdentifier)
{
    return View::make<QVBaseTableViewHeaderFooterView>({}, std::move(reuseIdentifier));
}

void QVBaseTableViewHeaderFooterView::awakeFromNib()
{
    contentView()->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
}
