/*
 * Builds a cart section header for an agent: a full background, a strip inset 10 from the top, and
 * on that strip a selection button with normal and selected images beside a name label. A tap on
 * the button goes through onSelected to the header delegate, passing the button itself. The name
 * label is exposed for the owner to fill.
 */
#include "cart/QVShopCarAgentHeader.h"

#include "platform/ui/ConstraintMaker.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVShopCarAgentHeader)

std::shared_ptr<QVShopCarAgentHeader> QVShopCarAgentHeader::initWithReuseIdentifier(std::string reuseIdentifier)
{
    // The 375 by 50 frame is only the starting size; the constraints from didCreate do the layout.
    return View::make<QVShopCarAgentHeader>({ 0, 0, 375, 50 }, std::move(reuseIdentifier));
}

void QVShopCarAgentHeader::didCreate()
{
    QVBaseTableViewHeaderFooterView::didCreate();
    auto background = ui::View::create();
    background->setBackgroundColor(C2());
    contentView()->addSubview(background);
    background->makeConstraints([](ui::ConstraintMaker& m) { m.edges.equalToSuperview(); });

    auto strip = ui::View::create();
    strip->setBackgroundColor(C0());
    contentView()->addSubview(strip);
    strip->makeConstraints([](ui::ConstraintMaker& m) {
        m.top.equalToSuperview().offset(10);
        // The strip fills the header except its top 10 points, where the background shows as a gap
        // above it.
        m.attributes({ ui::LayoutAttribute::Left, ui::LayoutAttribute::Right, ui::LayoutAttribute::Bottom }).equalToSuperview();
    });

    m_selectedBtn = ui::Button::create();
    m_selectedBtn->setImage(gfx::Image::named("unselected"));
    // The selected image shows only while the button is in the selected state, which nothing here
    // sets.
    m_selectedBtn->setImage(gfx::Image::named("selected"), ui::ControlStateSelected);
    strip->addSubview(m_selectedBtn);
    m_selectedBtn->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(5);
        m.centerY.equalToSuperview();
        m.size.equalTo(gfx::Size { 30, 30 });
    });
    // The button holds only a weak reference to the header, so it does not keep the header alive,
    // and a tap after the header is gone does nothing.
    std::weak_ptr<QVShopCarAgentHeader> weak = std::static_pointer_cast<QVShopCarAgentHeader>(shared_from_this());
    m_selectedBtn->addTarget(weak, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->onSelected(self->m_selectedBtn);
    }, ui::ControlEventTouchUpInside);

    m_agentNameLabel = ui::Label::create();
    m_agentNameLabel->setFont(F3());
    m_agentNameLabel->setTextColor(C6());
    strip->addSubview(m_agentNameLabel);
    // The label is pinned to the button's right edge, so the button must already be on the strip.
    m_agentNameLabel->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(m_selectedBtn, ui::LayoutAttribute::Right).offset(5);
        m.right.equalToSuperview().offset(-15);
        m.centerY.equalToSuperview();
        m.height.equalTo(20);
    });
}

void QVShopCarAgentHeader::onSelected(const std::shared_ptr<ui::Button>& button)
{
    auto self = std::static_pointer_cast<QVShopCarAgentHeader>(shared_from_this());
    // With no delegate the tap is ignored.
    if (auto delegate = m_headerDelegate.lock())
        delegate->onSelected(button);
}
