/*
 * Builds and fills the footer under a supplier's rows. didCreate runs UI once to lay out a
 * subtotal label, a fixed badge and a condition label, and bindViewModel rewrites their contents
 * on every bind. The figures come from QVShopCarDeliveryTotals for the supplier and the cart's
 * whole-case list. The badge and condition are shown or hidden together, depending on whether the
 * supplier's limitAmount is a number, and every bind sets the subtotal and that hidden state
 * again.
 */
#include "cart/QVShopCarAgentInfoFooter.h"

#include "platform/foundation/StringUtils.h"
#include "platform/ui/ConstraintMaker.h"
#include "ui/QVHelper.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVShopCarAgentInfoFooter)

namespace {

// Every run of the condition text shares the F2 font, so only the colour differs between the fixed
// words and the figure.
gfx::TextAttributes styled(gfx::Color color)
{
    gfx::TextAttributes attributes;
    attributes.font = F2();
    attributes.color = color;
    return attributes;
}

}

std::shared_ptr<QVShopCarAgentInfoFooter> QVShopCarAgentInfoFooter::initWithReuseIdentifier(std::string reuseIdentifier)
{
    return View::make<QVShopCarAgentInfoFooter>({ 0, 0, 375, 56 }, std::move(reuseIdentifier));
}

void QVShopCarAgentInfoFooter::didCreate()
{
    // Base setup runs before UI adds its subviews to contentView.
    QVBaseTableViewHeaderFooterView::didCreate();
    UI();
}

// A white background; the subtotal 18 from the left and 10 from the top; the badge 18 from the
// left and 5 above the bottom, the condition 10 right of it.
void QVShopCarAgentInfoFooter::UI()
{
    auto background = ui::View::create();
    background->setBackgroundColor(C0());
    contentView()->addSubview(background);
    // Added first and filling the content view, the white background sits behind the three labels.
    background->makeConstraints([](ui::ConstraintMaker& m) { m.edges.equalToSuperview(); });

    m_priceLabel = ui::Label::create();
    m_priceLabel->setFont(F2());
    m_priceLabel->setTextColor(C7());
    contentView()->addSubview(m_priceLabel);
    m_priceLabel->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(18);
        m.top.equalToSuperview().offset(10);
    });

    m_limitNoticeLabel = ui::Label::create();
    m_limitNoticeLabel->setText(BadgeText);
    m_limitNoticeLabel->setFont(F2());
    m_limitNoticeLabel->setTextColor(C0());
    m_limitNoticeLabel->setBackgroundColor(C7());
    m_limitNoticeLabel->setTextAlignment(gfx::TextAlignment::Center);
    contentView()->addSubview(m_limitNoticeLabel);
    m_limitNoticeLabel->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(18);
        m.bottom.equalToSuperview().offset(-5);
        m.size.equalTo(gfx::Size { 54, 17 });
    });

    m_limitLabel = ui::Label::create();
    m_limitLabel->setFont(F2());
    contentView()->addSubview(m_limitLabel);
    // The constraint lambda captures by reference, and this local names the badge that the
    // condition label is placed against.
    auto badge = m_limitNoticeLabel;
    // The condition spans from 10 right of the badge to 18 from the right edge, with the badge's
    // bottom inset and 17-point height so the two line up.
    m_limitLabel->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(badge, ui::LayoutAttribute::Right).offset(10);
        m.bottom.equalToSuperview().offset(-5);
        m.right.equalToSuperview().offset(-18);
        m.height.equalTo(17);
    });
}

void QVShopCarAgentInfoFooter::bindViewModel(const std::shared_ptr<QVShopCarAgentViewModel>& agent, const QVUnitList& limitUnits)
{
    // With no supplier the totals stay default-constructed, and the subtotal shows the default
    // money value.
    QVDeliveryTotals totals;
    if (agent)
        totals = QVShopCarDeliveryTotals(*agent, limitUnits);
    m_priceLabel->setText(fnd::format(SubtotalFormat, QVHelper::stringDecimalNum(totals.money)));

    // Anything that is not a number hides both the badge and the condition, including no supplier
    // and an absent limit.
    const fnd::Value limit = agent ? agent->limitAmount() : fnd::Value();
    if (!limit.isNumber()) {
        m_limitLabel->setHidden(true);
        m_limitNoticeLabel->setHidden(true);
        return;
    }
    // Both views are unhidden explicitly because an earlier bind may have hidden them.
    m_limitLabel->setHidden(false);
    m_limitNoticeLabel->setHidden(false);

    const double needed = limit.doubleValue();
    gfx::AttributedString text;
    // A money condition is compared with the selected subtotal and a unit condition with the
    // selected quantity. For example, a limit of 100 with a subtotal of 80 shows the figure in C7,
    // and a subtotal of 100 or more shows it in C6. Any other limitKind leaves the text empty
    // while both views stay visible.
    if (agent->limitKind() == "money") {
        text.append("订单满", styled(C6()));
        text.append(fnd::format("%@元", limit), styled(totals.money < needed ? C7() : C6()));
        text.append("才能下单哦！", styled(C6()));
    } else if (agent->limitKind() == "unit") {
        text.append("订单商品数量满", styled(C6()));
        text.append(fnd::format("%@", limit), styled(totals.quantity < needed ? C7() : C6()));
        text.append("才能下单哦！", styled(C6()));
    }
    m_limitLabel->setAttributedText(text);
}
