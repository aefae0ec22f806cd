/*
 * Builds and drives a two-button alert. initWithFrame makes the view, stores the three texts and
 * both callbacks, and writes the texts into the label and buttons that didCreate built.
 * layoutSubviews places the wrapping title near the top and the two buttons along the bottom
 * corners. show wraps the view in a popup that bounces in. Each button dismisses that popup and
 * then runs its own callback, if one was given.
 */
#include "account/QVShopCheckingAlertView.h"

#include "platform/kit/Popup.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVShopCheckingAlertView)

namespace {

constexpr double TitleTop = 45;
constexpr double TitleInset = 38;
constexpr double ButtonSide = 15;
constexpr double ButtonBottom = 18;

}

std::shared_ptr<QVShopCheckingAlertView> QVShopCheckingAlertView::initWithFrame(const gfx::Rect& frame, const std::string& title,
    const std::string& doneTitle, const std::string& cancelTitle, Block doneBlock, Block cancelBlock)
{
    auto view = ui::View::make<QVShopCheckingAlertView>(frame);
    view->setTitle(title);
    view->setDoneTitle(doneTitle);
    view->setCancelTitle(cancelTitle);
    view->m_doneBlock = std::move(doneBlock);
    view->m_cancelBlock = std::move(cancelBlock);
    // The texts go into the subviews as well as the properties, and a layout pass is requested so
    // the title's height fits the new text.
    view->m_titleLabel->setText(title);
    view->m_cancelBtn->setTitle(cancelTitle);
    view->m_doneBtn->setTitle(doneTitle);
    view->setNeedsLayout();
    return view;
}

void QVShopCheckingAlertView::didCreate()
{
    setBackgroundColor(gfx::Color::white());
    // Clipping cuts the subviews to the rounded corners.
    layer()->setCornerRadius(6);
    setClipsToBounds(true);

    m_titleLabel = ui::Label::create();
    m_titleLabel->setFont(F6());
    m_titleLabel->setTextColor(C6());
    // Zero lines lets the title wrap; layoutSubviews gives it the height it needs.
    m_titleLabel->setNumberOfLines(0);
    addSubview(m_titleLabel);

    m_cancelBtn = QVIBButton::create({ 0, 0, ButtonWidth, ButtonHeight });
    m_cancelBtn->setCornerRadius(6);
    m_cancelBtn->setBorderWidth(0.5);
    m_cancelBtn->setBorderColorStyle(5);
    m_cancelBtn->setFontStyle(6);
    m_cancelBtn->setFontColorNormal(5);
    addSubview(m_cancelBtn);

    m_doneBtn = QVIBButton::create({ 0, 0, ButtonWidth, ButtonHeight });
    m_doneBtn->setBgColorStyle(7);
    m_doneBtn->setCornerRadius(6);
    m_doneBtn->setFontStyle(6);
    m_doneBtn->setFontColorNormal(0);
    addSubview(m_doneBtn);

    // The buttons keep their targets for their lifetime, so the view is captured weakly to avoid a
    // cycle through its own subviews.
    std::weak_ptr<QVShopCheckingAlertView> weak = std::static_pointer_cast<QVShopCheckingAlertView>(sharedView());
    m_cancelBtn->addTarget(weak, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->onCancelBtnClicked();
    }, ui::ControlEventTouchUpInside);
    m_doneBtn->addTarget(weak, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->onDoneBtnClicked();
    }, ui::ControlEventTouchUpInside);
}

void QVShopCheckingAlertView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const auto b = bounds();
    // The title is inset 38 points on each side; a width of 300 leaves 224, and narrower views
    // clamp at 0.
    const double titleWidth = std::max(0.0, b.width() - TitleInset * 2);
    auto fitted = m_titleLabel->sizeThatFits({ titleWidth, 0 });
    m_titleLabel->setFrame({ TitleInset, TitleTop, titleWidth, fitted.height });
    // Both buttons sit 18 points above the bottom: cancel 15 points from the left edge, done 15
    // points from the right.
    const double buttonY = b.height() - ButtonBottom - ButtonHeight;
    m_cancelBtn->setFrame({ ButtonSide, buttonY, ButtonWidth, ButtonHeight });
    m_doneBtn->setFrame({ b.width() - ButtonSide - ButtonWidth, buttonY, ButtonWidth, ButtonHeight });
}

void QVShopCheckingAlertView::show()
{
    auto popup = kit::Popup::create(sharedView(), kit::Popup::ShowType::BounceIn, kit::Popup::DismissType::BounceOut, true, false);
    popup->show();
}

void QVShopCheckingAlertView::dismiss()
{
    kit::Popup::dismissPopupForView(sharedView(), true);
}

void QVShopCheckingAlertView::onDoneBtnClicked()
{
    // The local reference keeps the view alive through the dismissal and while the callback runs.
    auto self = sharedView();
    dismiss();
    // The callback is copied before the call, so it survives even if the view's stored one is
    // replaced while it runs.
    if (auto block = m_doneBlock)
        block();
}

void QVShopCheckingAlertView::onCancelBtnClicked()
{
    // As with done, the view is held across the dismissal and the callback is copied before it
    // runs.
    auto self = sharedView();
    dismiss();
    if (auto block = m_cancelBlock)
        block();
}
