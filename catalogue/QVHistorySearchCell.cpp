/*
 * Creates search-history rows and, after the base cell's own set-up, styles their text label with
 * the F3 font and the C6 colour.
 */
#include "catalogue/QVHistorySearchCell.h"

#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVHistorySearchCell)

std::shared_ptr<QVHistorySearchCell> QVHistorySearchCell::create(std::string reuseIdentifier)
{
    return View::make<QVHistorySearchCell>({}, std::move(reuseIdentifier));
}

void QVHistorySearchCell::didCreate()
{
    QVBaseTableViewCell::didCreate();
    auto& label = textLabel();
    label->setFont(F3());
    label->setTextColor(C6());
}
