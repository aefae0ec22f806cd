/*
 * Builds the info tile's subviews once in didCreate, lays them out with constraints and ties the
 * spinner to the covering button. setMsg drives the spinner, and a subscription to the spinner's
 * hidden state enables the button only while the spinner is hidden. So the tile takes taps only
 * once a figure is shown. A tap on the button is re-sent as ValueChanged from the tile itself, and
 * the subscription is disposed when the tile is destroyed.
 */
#include "ui/QVInfoView.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Layer.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

using ui::LayoutAttribute;

std::shared_ptr<QVInfoView> QVInfoView::create(const gfx::Rect& frame)
{
    return View::make<QVInfoView>(frame);
}

QVInfoView::~QVInfoView()
{
    // Disposing ends the subscription so its block no longer runs once the tile is gone.
    if (m_enabledBinding)
        m_enabledBinding->dispose();
}

void QVInfoView::didCreate()
{
    Control::didCreate();

    m_msgLabel = ui::Label::create();
    m_msgLabel->setTextColor(C7());
    m_msgLabel->setFont(F8());
    m_msgLabel->setTextAlignment(gfx::TextAlignment::Center);
    addSubview(m_msgLabel);

    m_titleLabel = ui::Label::create();
    m_titleLabel->setFont(F2());
    m_titleLabel->setTextColor(C6());
    m_titleLabel->setTextAlignment(gfx::TextAlignment::Center);
    addSubview(m_titleLabel);

    m_msgPoint = ui::Label::create();
    m_msgPoint->setBackgroundColor(C7());
    m_msgPoint->setClipsToBounds(true);
    // A radius of 4 on the 8 by 8 label makes the news dot a circle.
    m_msgPoint->layer()->setCornerRadius(4);
    m_msgPoint->setHidden(true);
    addSubview(m_msgPoint);

    m_indicatorView = ui::ActivityIndicatorView::create(ui::ActivityIndicatorView::Style::Gray);
    m_indicatorView->setHidden(true);
    addSubview(m_indicatorView);

    m_btn = ui::Button::create(ui::ButtonType::Custom);
    addSubview(m_btn);

    auto self = std::static_pointer_cast<QVInfoView>(sharedView());
    // The title's bottom 15 points above the tile's; the figure stands on the title. (Hung 21
    // points from the top, a figure's line in the system font reaches into the title's.)
    m_titleLabel->makeConstraints([&](ui::ConstraintMaker& m) {
        m.centerX.equalToSuperview();
        m.bottom.equalToSuperview().offset(-15);
    });
    m_msgLabel->makeConstraints([&](ui::ConstraintMaker& m) {
        m.centerX.equalToSuperview();
        // The figure's bottom sits on the title's top, so the two stack upwards from 15 points
        // above the tile's bottom.
        m.bottom.equalTo(m_titleLabel, LayoutAttribute::Top);
    });
    m_msgPoint->makeConstraints([&](ui::ConstraintMaker& m) {
        m.size.equalTo(gfx::Size { 8, 8 });
        // The dot sits 9 points right of the title's end and is vertically centred on it, so it
        // moves with the title's text length.
        m.left.equalTo(m_titleLabel, LayoutAttribute::Right).offset(9);
        m.centerY.equalTo(m_titleLabel, LayoutAttribute::CenterY);
    });
    m_indicatorView->makeConstraints([&](ui::ConstraintMaker& m) { m.center.equalTo(m_msgLabel); });
    // The button covers the whole tile, so a tap anywhere lands on it.
    m_btn->makeConstraints([&](ui::ConstraintMaker& m) { m.edges.equalToSuperview(); });

    // The button can be tapped exactly while no spinner shows.
    std::weak_ptr<ui::Button> weakButton = m_btn;
    // The button is captured weakly, so this subscription alone never keeps it alive.
    m_enabledBinding = m_indicatorView->rx_hidden().subscribeNext([weakButton](bool hidden) {
        if (auto button = weakButton.lock())
            button->setEnabled(hidden);
    });
    std::weak_ptr<QVInfoView> weak = self;
    // The tile owns the button, which holds this closure; a strong capture of the tile would form
    // a cycle.
    m_btn->addTarget(self, [weak](ui::Control&) {
        if (auto tile = weak.lock())
            tile->sendActionsForControlEvents(ui::ControlEventValueChanged);
    }, ui::ControlEventTouchUpInside);
}

void QVInfoView::setTitle(std::string title)
{
    m_title = std::move(title);
    m_titleLabel->setText(m_title);
}

void QVInfoView::setMsg(std::string msg)
{
    m_msg = std::move(msg);
    m_msgLabel->setText(m_msg);
    // For example, setMsg("") shows and runs the spinner, which disables the button; setMsg("12")
    // stops and hides it, re-enabling the button.
    if (!m_msg.empty()) {
        m_indicatorView->stopAnimating();
        m_indicatorView->setHidden(true);
    } else {
        m_indicatorView->setHidden(false);
        m_indicatorView->startAnimating();
    }
}

void QVInfoView::setHaveNewMsg(bool haveNewMsg)
{
    m_haveNewMsg = haveNewMsg;
    m_msgPoint->setHidden(!haveNewMsg);
}
