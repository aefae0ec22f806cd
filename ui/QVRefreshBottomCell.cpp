/*
 * A table cell showing a centred spinner that runs from creation and is started again on reuse.
 */
#include "ui/QVRefreshBottomCell.h"

#include "platform/ui/ConstraintMaker.h"

CM_DEFINE_CLASS(QVRefreshBottomCell)

std::shared_ptr<QVRefreshBottomCell> QVRefreshBottomCell::create(std::string reuseIdentifier)
{
    return View::make<QVRefreshBottomCell>({}, std::move(reuseIdentifier));
}

void QVRefreshBottomCell::didCreate()
{
    QVBaseTableViewCell::didCreate();
    auto indicator = ui::ActivityIndicatorView::create(ui::ActivityIndicatorView::Style::Gray);
    contentView()->addSubview(indicator);
    indicator->makeConstraints([](ui::ConstraintMaker& m) { m.center.equalToSuperview(); });
    indicator->startAnimating();
    // Held weakly; the content view owns the spinner.
    m_activityIndicatorView = indicator;
}

void QVRefreshBottomCell::prepareForReuse()
{
    QVBaseTableViewCell::prepareForReuse();
    // Restarts the spinner, which may have been stopped while the cell was in use.
    if (auto indicator = activityIndicatorView())
        indicator->startAnimating();
}
