/*
 * Renders the cart row that heads a gift activity. didCreate builds the icon, the multi-line title
 * and the detail button once and keeps weak references to them. bindViewModel picks the title text
 * and button visibility from the edit state and the activity's type, and a tap on the detail
 * button is forwarded to the delegate. The gift texts come from giftString, which also retitles
 * the detail button, so binding changes both together. editState and limitUnits are read during
 * bindViewModel, so they must be set before it.
 */
#include "cart/QVShopCarActivityCell.h"

#include "platform/foundation/StringUtils.h"
#include "platform/ui/ConstraintMaker.h"
#include "ui/QVHelper.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVShopCarActivityCell)

namespace {

// Every piece of text here uses these attributes, so segments differ only in the colour passed in.
gfx::TextAttributes styled(gfx::Color color)
{
    gfx::TextAttributes attributes;
    attributes.font = F2();
    attributes.color = color;
    return attributes;
}

}

std::shared_ptr<QVShopCarActivityCell> QVShopCarActivityCell::create(std::string reuseIdentifier)
{
    // The 375 by 65 frame is only the starting size; the constraints from didCreate lay the row
    // out.
    return View::make<QVShopCarActivityCell>({ 0, 0, 375, 65 }, std::move(reuseIdentifier));
}

// The prototype's layout: the activity icon at the left, the rule over the middle (as many lines
// as it needs) and the detail button at the right, all centred vertically.
void QVShopCarActivityCell::didCreate()
{
    QVBaseTableViewCell::didCreate();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    contentView()->setBackgroundColor(C0());

    auto icon = ui::ImageView::create();
    icon->setImage(gfx::Image::named("shopCarGiftIcon"));
    contentView()->addSubview(icon);
    icon->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.centerY.equalToSuperview();
        m.size.equalTo(gfx::Size { 18, 18 });
    });
    m_activityTypeIcon = icon;

    auto button = ui::Button::create();
    button->titleLabel()->setFont(F2());
    button->setTitleColor(C7());
    button->layer()->setBorderWidth(0.5);
    button->layer()->setBorderColor(C7());
    button->layer()->setCornerRadius(3);
    contentView()->addSubview(button);
    button->makeConstraints([](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-15);
        m.centerY.equalToSuperview();
        m.size.equalTo(gfx::Size { 64, 24 });
    });
    // The button holds only a weak reference to the cell, so it does not keep the cell alive, and
    // a tap after the cell is gone does nothing.
    std::weak_ptr<QVShopCarActivityCell> weak = std::static_pointer_cast<QVShopCarActivityCell>(shared_from_this());
    button->addTarget(weak, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->onDetailBtnClicked();
    }, ui::ControlEventTouchUpInside);
    m_activityDetailBtn = button;

    auto title = ui::Label::create();
    title->setFont(F2());
    title->setTextColor(C8());
    title->setNumberOfLines(0);
    contentView()->addSubview(title);
    // The title is pinned to the icon's right and the button's left, so both must exist before it.
    title->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(icon, ui::LayoutAttribute::Right).offset(8);
        m.right.equalTo(button, ui::LayoutAttribute::Left).offset(-10);
        m.top.equalToSuperview().offset(4);
        m.bottom.equalToSuperview().offset(-4);
    });
    m_activityTitleLabel = title;
}

void QVShopCarActivityCell::bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel)
{
    // The model is stored even when the cast fails and gives null, so a later tap reports null to
    // the delegate.
    m_viewModel = std::dynamic_pointer_cast<QVShopCarActivityViewModel>(viewModel);
    auto title = activityTitleLabel();
    auto button = activityDetailBtn();
    // With the outlets gone the model is still stored, but nothing is drawn.
    if (!title || !button)
        return;
    if (m_editState || !m_viewModel) {
        // Edit mode shows EditText, and a missing model empties the title; either way the button
        // is hidden.
        title->setAttributedText(gfx::AttributedString(m_editState ? EditText : "", styled(C8())));
        button->setHidden(true);
        return;
    }
    switch (m_viewModel->type()) {
    case QVShopCarActivityViewModel::FixedGifts:
        title->setAttributedText(giftFixString());
        button->setHidden(false);
        break;
    case QVShopCarActivityViewModel::ChoiceGift:
        title->setAttributedText(giftChoiceString());
        button->setHidden(false);
        break;
    case QVShopCarActivityViewModel::SameGoods:
        title->setAttributedText(giftSameString());
        button->setHidden(true);
        break;
    default:
        title->setAttributedText(gfx::AttributedString());
        // An unknown kind clears the title but leaves the button visible.
        button->setHidden(false);
        break;
    }
}

void QVShopCarActivityCell::onDetailBtnClicked()
{
    auto self = std::static_pointer_cast<QVShopCarActivityCell>(shared_from_this());
    // With no delegate the tap is ignored.
    if (auto delegate = m_delegate.lock())
        delegate->shopCarActivitydetail(m_viewModel);
}

gfx::AttributedString QVShopCarActivityCell::giftSameString()
{
    if (!m_viewModel)
        return {};
    auto& activity = *m_viewModel;
    // conditionAmount and freeAmount fill the integer slots of SameGoodsFormat, and the two units
    // fill the string slots.
    return gfx::AttributedString(fnd::format(SameGoodsFormat, activity.conditionAmount(), activity.giftConditionUnit(),
                                     activity.freeAmount(), activity.freeUnit()),
        styled(C8()));
}

gfx::AttributedString QVShopCarActivityCell::giftChoiceString()
{
    return giftString();
}

gfx::AttributedString QVShopCarActivityCell::giftFixString()
{
    return giftString();
}

// g = the gift multiple: below 0 the condition is not met yet and -g is the shortfall. An activity
// whose condition is 0 or less earns nothing (g = 0): it reads as not met, without a shortfall.
gfx::AttributedString QVShopCarActivityCell::giftString()
{
    if (!m_viewModel)
        return {};
    auto& activity = *m_viewModel;
    const std::string unit = activity.giftConditionUnit();
    // The multiple is counted against the whole-case list given by setLimitUnits, so that list
    // must be current before binding.
    const double g = activity.giftCount(m_limitUnits);
    auto button = activityDetailBtn();
    const bool earnsNothing = activity.conditionAmount() <= 0;
    // Example: condition 10 with g = −2.5 gives the not-reached text followed by a shortfall built
    // from 2.5; condition 0 gives the not-reached text alone, whatever g is.
    if (g < 0 || earnsNothing) {
        if (button)
            button->setTitle(std::string(ShowGiftsTitle));
        gfx::AttributedString text(fnd::format(NotReachedFormat, activity.conditionAmount(), unit), styled(C8()));
        if (!earnsNothing)
            text.append(fnd::format(ShortfallFormat, QVHelper::stringDecimalNum(-g), unit), styled(C7()));
        return text;
    }
    if (button)
        button->setTitle(std::string(GiftsEarnedTitle));
    // This branch is reached only when g ≥ 0 and the condition is positive; the button then reads
    // GiftsEarnedTitle.
    return gfx::AttributedString(fnd::format(ReachedFormat, activity.conditionAmount(), unit), styled(C8()));
}
