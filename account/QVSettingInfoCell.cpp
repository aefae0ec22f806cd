/*
 * Builds and fills a settings row. didCreate makes the title label, the right-aligned value label
 * and a hidden spinner. layoutSubviews places them from the content bounds and the right inset.
 * bindViewModel sets the value's text, colour, spinner, accessory and inset from the approval
 * model's status. It first resets the state an earlier binding of a reused cell may have left.
 */
#include "account/QVSettingInfoCell.h"

#include "account/QVShopCheckingViewModel.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

namespace {

constexpr double Margin = 15;
constexpr double SpinnerSide = 20;

}

std::shared_ptr<QVSettingInfoCell> QVSettingInfoCell::create()
{
    return View::make<QVSettingInfoCell>({ 0, 0, 375, 44 });
}

QVSettingInfoCell::QVSettingInfoCell()
    : QVBaseTableViewCell(ui::TableViewCellStyle::Default, ReuseIdentifier)
{
}

void QVSettingInfoCell::didCreate()
{
    QVBaseTableViewCell::didCreate();
    auto& content = contentView();
    m_settingNameLabel = ui::Label::create();
    m_settingNameLabel->setFont(F4());
    m_settingNameLabel->setTextColor(C6());
    content->addSubview(m_settingNameLabel);
    m_infoLabel = QVIBLabel::create();
    m_infoLabel->setFontStyle(3);
    m_infoLabel->setFontColorStyle(5);
    m_infoLabel->setTextAlignment(gfx::TextAlignment::Right);
    content->addSubview(m_infoLabel);
    m_indicatorView = ui::ActivityIndicatorView::create(ui::ActivityIndicatorView::Style::Gray);
    m_indicatorView->setHidesWhenStopped(true);
    m_indicatorView->setHidden(true);
    content->addSubview(m_indicatorView);
}

void QVSettingInfoCell::setRightConstraint(double inset)
{
    // An equal inset requests no layout pass.
    if (m_rightConstraint == inset)
        return;
    m_rightConstraint = inset;
    setNeedsLayout();
}

void QVSettingInfoCell::layoutSubviews()
{
    QVBaseTableViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    // The title takes 120 points after the 15-point margin. The value runs from x 145 to the width
    // minus the inset; with width 375 and inset 15 it spans 145 to 360, 215 wide. The spinner ends
    // at that same edge and is centred vertically: y 12 for a height of 44.
    m_settingNameLabel->setFrame({ Margin, 0, 120, bounds.height() });
    const double right = bounds.width() - m_rightConstraint;
    const double left = Margin + 130;
    // Clamped to 0 when the content is narrower than 145 plus the inset.
    m_infoLabel->setFrame({ left, 0, std::max(0.0, right - left), bounds.height() });
    m_indicatorView->setFrame({ right - SpinnerSide, (bounds.height() - SpinnerSide) / 2, SpinnerSide, SpinnerSide });
}

void QVSettingInfoCell::bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel)
{
    // Each binding starts with the indicator shown; the states without it remove it below.
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    auto checking = std::dynamic_pointer_cast<QVShopCheckingViewModel>(viewModel);
    if (!checking) {
        m_indicatorView->stopAnimating();
        m_indicatorView->setHidden(true);
        m_infoLabel->setText("");
        // A reused approval row leaves neither its inset nor its colour behind.
        m_infoLabel->setFontColorStyle(5);
        setRightConstraint(0);
        return;
    }
    // Reset before the branches, so the spinner, "failed" and "未审核" get inset 0 even after the
    // cell showed a state with 15.
    setRightConstraint(0);
    auto status = checking->status();
    // While the state is unknown, the spinner runs over an empty value and the accessory stays.
    if (!status) {
        m_infoLabel->setText("");
        m_indicatorView->setHidden(false);
        m_indicatorView->startAnimating();
        return;
    }
    m_indicatorView->stopAnimating();
    m_indicatorView->setHidden(true);
    bool indicator = true;
    if (*status == "submit") {
        m_infoLabel->setText("审核中");
        m_infoLabel->setFontColorStyle(5);
        indicator = false;
    } else if (*status == "failed") {
        m_infoLabel->setText("审核失败");
        m_infoLabel->setFontColorStyle(7);
    } else if (*status == "ok") {
        m_infoLabel->setText("已审核");
        m_infoLabel->setFontColorStyle(5);
        indicator = false;
    } else if (*status == "error") {
        m_infoLabel->setText("无法获取状态，点击重试");
        m_infoLabel->setFontColorStyle(5);
        indicator = false;
    } else {
        m_infoLabel->setText("未审核");
        m_infoLabel->setFontColorStyle(5);
    }
    // With no disclosure indicator at the edge, the value is pulled 15 points in so it does not
    // touch the border.
    if (!indicator) {
        setAccessoryType(ui::TableViewCellAccessoryType::None);
        setRightConstraint(ValueInsetWithoutIndicator);
    }
}
