/*
 * Draws one coupon as a ticket image carrying its value, name, spending condition and period of
 * validity; didCreate builds the views in code and bindViewModel fills them. Three states decide
 * the tick box: setEnable and setCouponCellStyle each work out its visibility from the stored
 * value of the other, while setSelectCoupon only swaps its image. Every update checks that each
 * view is present before using it.
 */
#include "orders/QVCouponCell.h"

#include "platform/foundation/StringUtils.h"
#include "platform/ui/ConstraintMaker.h"
#include "ui/QVHelper.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVCouponCell)

namespace {

constexpr const char* PeriodFormat = "yyyy.MM.dd";

std::string periodText(const QVCouponDetailViewModel& coupon)
{
    // A missing date prints as "", so a coupon with no dates reads "-".
    auto day = [](const std::optional<fnd::Date>& date) { return date ? QVHelper::dateToString(*date, std::string(PeriodFormat)) : std::string(); };
    std::optional<fnd::Date> lastSecond;
    // One second is taken off the end, so an end time at midnight shows the day before, the last
    // day on which the coupon is valid.
    if (coupon.endTime())
        lastSecond = coupon.endTime()->dateByAddingTimeInterval(-1);
    return fnd::format("%@-%@", day(coupon.startTime()), day(lastSecond));
}

}

std::shared_ptr<QVCouponCell> QVCouponCell::create(std::string reuseIdentifier)
{
    // The frame is the prototype's starting size: 375 wide and the class's Height tall.
    return View::make<QVCouponCell>({ 0, 0, 375, Height }, std::move(reuseIdentifier));
}

// The prototype's layout: the ticket 15 points in from the sides, the value centred on its stub,
// the texts on its body and the tick box at its right.
void QVCouponCell::didCreate()
{
    QVBaseTableViewCell::didCreate();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(C2());
    auto& content = *contentView();
    content.setBackgroundColor(C2());

    auto bk = ui::ImageView::create(gfx::Image::named("CouponIcon"));
    content.addSubview(bk);
    bk->makeConstraints([](ui::ConstraintMaker& m) {
        // The ticket sits 12 points below the cell's top and reaches its bottom.
        m.left.equalToSuperview().offset(15);
        m.right.equalToSuperview().offset(-15);
        m.top.equalToSuperview().offset(12);
        m.bottom.equalToSuperview();
    });

    auto label = [&](gfx::Font font, gfx::Color color) {
        auto l = ui::Label::create();
        l->setFont(font);
        l->setTextColor(color);
        bk->addSubview(l);
        return l;
    };
    // The stub is a third of the ticket.
    auto money = label(F8(), C7());
    money->setTextAlignment(gfx::TextAlignment::Center);
    money->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(4);
        // On a 375-point cell the ticket is 345 wide, so the stub label is 345 × 86 / 260 − 8,
        // about 106 points.
        m.width.equalToSuperview().multipliedBy(86.0 / 260).offset(-8);
        m.centerY.equalToSuperview();
    });
    auto title = label(F5(), C6());
    title->makeConstraints([](ui::ConstraintMaker& m) {
        // The texts start 120 points in, past the stub, and end 44 points from the right, which
        // leaves room for the 22-point tick box set 12 points in.
        m.left.equalToSuperview().offset(120);
        m.right.equalToSuperview().offset(-44);
        m.top.equalToSuperview().offset(14);
    });
    auto condition = label(F3(), C5());
    condition->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(120);
        m.right.equalToSuperview().offset(-44);
        m.top.equalToSuperview().offset(40);
    });
    auto duration = label(F2(), C5());
    duration->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(120);
        m.right.equalToSuperview().offset(-10);
        m.bottom.equalToSuperview().offset(-12);
    });
    auto tick = ui::ImageView::create(gfx::Image::named("unselected"));
    // The tick starts hidden until a style and an enabled state show it.
    tick->setHidden(true);
    bk->addSubview(tick);
    tick->makeConstraints([](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-12);
        m.centerY.equalToSuperview().offset(-8);
        m.width.equalTo(22);
        m.height.equalTo(22);
    });

    m_bk = bk;
    m_moneyLabel = money;
    m_couponTitleLabel = title;
    m_durationLabel = duration;
    m_comditionLabel = condition;
    m_selectedCouponImageView = tick;
}

void QVCouponCell::bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel)
{
    auto coupon = std::dynamic_pointer_cast<QVCouponDetailViewModel>(viewModel);
    if (!coupon)
        return;
    // The amount is formatted by stringDecimalNum and given the "￥" prefix.
    if (auto l = moneyLabel())
        l->setText("￥" + QVHelper::stringDecimalNum(coupon->minus()));
    if (auto l = couponTitleLabel())
        l->setText(coupon->couponName().value_or(std::string()));
    if (auto l = durationLabel())
        l->setText(periodText(*coupon));
    if (auto l = comditionLabel())
        l->setText(fnd::format("满%@元可用", QVHelper::stringDecimalNum(coupon->full())));
    // Only useStatus 0 is enabled; any other status greys the cell out.
    setEnable(coupon->useStatus() == 0);
}

void QVCouponCell::setEnable(bool enable)
{
    m_enable = enable;
    auto money = moneyLabel();
    auto title = couponTitleLabel();
    auto duration = durationLabel();
    auto condition = comditionLabel();
    // A disabled coupon swaps to the disabled ticket image, and all four texts turn C4.
    if (auto image = bk())
        image->setImage(gfx::Image::named(enable ? "CouponIcon" : "CouponIcon_Disable"));
    if (money)
        money->setTextColor(enable ? C7() : C4());
    if (title)
        title->setTextColor(enable ? C6() : C4());
    if (duration)
        duration->setTextColor(enable ? C5() : C4());
    if (condition)
        condition->setTextColor(enable ? C5() : C4());
    // Here any non-zero style shows the tick on an enabled coupon.
    if (auto tick = selectedCouponImageView())
        tick->setHidden(!(enable && m_couponCellStyle != 0));
}

void QVCouponCell::setCouponCellStyle(std::int64_t style)
{
    m_couponCellStyle = style;
    // Here only style 1 shows the tick, and only while the coupon is enabled.
    if (auto tick = selectedCouponImageView())
        tick->setHidden(!(m_enable && style == 1));
}

void QVCouponCell::setSelectCoupon(bool selected)
{
    // The image swaps even while the tick is hidden, so it already shows the right state when it
    // appears.
    m_selectCoupon = selected;
    if (auto tick = selectedCouponImageView())
        tick->setImage(gfx::Image::named(selected ? "selectedCoupon" : "unselected"));
}
