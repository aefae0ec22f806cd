/*
 * Builds the section header of an activity's gift list and fills in its rule text. create makes a
 * 375 by 35 view, and didCreate lays out the background, badge and message once. bindViewModel
 * chooses the fixed-gift or choice-gift text by the activity's type. Each message builder reads
 * m_mutiple, which must be set before binding, to choose between reached and not-reached wording.
 */
#include "cart/QVBaseShopCarActivityHeader.h"

#include "platform/foundation/StringUtils.h"
#include "platform/ui/ConstraintMaker.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVBaseShopCarActivityHeader)

std::shared_ptr<QVBaseShopCarActivityHeader> QVBaseShopCarActivityHeader::create(std::string reuseIdentifier)
{
    return View::make<QVBaseShopCarActivityHeader>({ 0, 0, 375, 35 }, std::move(reuseIdentifier));
}

// A cream background; the badge 35 x 18, 9 from the left and centred vertically; the message
// 10 right of the badge, top-aligned with it.
void QVBaseShopCarActivityHeader::didCreate()
{
    // The base class sets up first, so contentView is ready before subviews are added to it.
    QVBaseTableViewHeaderFooterView::didCreate();
    auto background = ui::View::create();
    background->setBackgroundColor(C9());
    contentView()->addSubview(background);
    background->makeConstraints([](ui::ConstraintMaker& m) { m.edges.equalToSuperview(); });

    m_noticeLabel = ui::Label::create();
    m_noticeLabel->setText(BadgeText);
    m_noticeLabel->setFont(F2());
    m_noticeLabel->setTextColor(C0());
    m_noticeLabel->setBackgroundColor(C8());
    m_noticeLabel->setTextAlignment(gfx::TextAlignment::Center);
    m_noticeLabel->layer()->setCornerRadius(3);
    // Masking clips the badge's fill to its rounded corners.
    m_noticeLabel->layer()->setMasksToBounds(true);
    contentView()->addSubview(m_noticeLabel);
    m_noticeLabel->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(9);
        m.centerY.equalToSuperview();
        m.size.equalTo(gfx::Size { 35, 18 });
    });

    m_msgLabel = ui::Label::create();
    m_msgLabel->setFont(F2());
    m_msgLabel->setTextColor(C8());
    m_msgLabel->setNumberOfLines(0);
    contentView()->addSubview(m_msgLabel);
    auto badge = m_noticeLabel;
    m_msgLabel->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(badge, ui::LayoutAttribute::Right).offset(10);
        m.top.equalTo(badge, ui::LayoutAttribute::Top);
        m.right.equalToSuperview().offset(-9);
        m.height.equalTo(18);
    });
}

void QVBaseShopCarActivityHeader::bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel)
{
    auto activity = std::dynamic_pointer_cast<QVShopCarActivityViewModel>(viewModel);
    if (!activity) {
        // Any other kind of model clears the text, so a reused header shows no rule from before.
        m_msgLabel->setText({});
        return;
    }
    m_msgLabel->setText(activity->type() == QVShopCarActivityViewModel::FixedGifts ? giftFixMsg(*activity) : giftChoiceMsg(*activity));
}

std::string QVBaseShopCarActivityHeader::giftFixMsg(const QVShopCarActivityViewModel& activity) const
{
    const std::string unit = activity.giftConditionUnit();
    // When reached, the condition is scaled by the multiple and printed with no decimals. For
    // example, a condition of 100 with a multiple of 2 gives 200.
    if (m_mutiple > 0)
        return fnd::format(FixReachedFormat, double(activity.conditionAmount()) * m_mutiple, unit);
    // When not reached, the raw integer condition is shown, whatever the multiple.
    return fnd::format(FixNotReachedFormat, activity.conditionAmount(), unit);
}

std::string QVBaseShopCarActivityHeader::giftChoiceMsg(const QVShopCarActivityViewModel& activity) const
{
    const std::string unit = activity.giftConditionUnit();
    // Both amounts are scaled. A condition of 3 and a free amount of 1 with a multiple of 2 read
    // as 6 and 2.
    if (m_mutiple > 0)
        return fnd::format(ChoiceReachedFormat, double(activity.conditionAmount()) * m_mutiple, unit,
            double(activity.freeAmount()) * m_mutiple, activity.freeUnit());
    return fnd::format(ChoiceNotReachedFormat, activity.conditionAmount(), unit, activity.freeAmount(), activity.freeUnit());
}
