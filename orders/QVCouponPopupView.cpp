#include "orders/QVCouponPopupView.h"

#include "platform/kit/Popup.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

#include <algorithm>

std::shared_ptr<QVCouponPopupView> QVCouponPopupView::initWithCouponData(const fnd::Value& coupons)
{
    auto view = ui::View::make<QVCouponPopupView>({});
    view->build(coupons);
    return view;
}

void QVCouponPopupView::build(const fnd::Value& coupons)
{
    m_count = coupons.isArray() ? coupons.count() : 0;
    const double maxHeight = ui::Screen::mainScreen().bounds().height() - 100;
    const double height = std::min(m_count * RowHeight + ChromeHeight, maxHeight);
    setFrame({ 0, 0, Width, height });
    setBackgroundColor(C0());
    layer()->setCornerRadius(6);
    layer()->setMasksToBounds(true);

    m_titleLabel = ui::Label::create({ 15, 20, Width - 30, 44 });
    m_titleLabel->setNumberOfLines(2);
    m_titleLabel->setTextAlignment(gfx::TextAlignment::Center);
    m_titleLabel->setFont(F4());
    m_titleLabel->setTextColor(C6());
    m_titleLabel->setText(std::to_string(m_count) + "张优惠券已存入账户中, 请到“我”查看");
    addSubview(m_titleLabel);

    auto list = ui::ScrollView::create({ 0, 82, Width, height - ChromeHeight });
    list->setContentSize({ Width, m_count * RowHeight });
    addSubview(list);
    for (std::size_t i = 0; i < m_count; ++i) {
        const auto& coupon = coupons[i];
        auto row = ui::View::create({ 15, i * RowHeight + 6, Width - 30, RowHeight - 12 });
        row->setBackgroundColor(C9());
        row->layer()->setCornerRadius(4);
        auto minus = ui::Label::create({ 0, 0, 90, RowHeight - 12 });
        minus->setTextAlignment(gfx::TextAlignment::Center);
        minus->setFont(F8());
        minus->setTextColor(C7());
        minus->setText("¥" + coupon["minus"].stringValue());
        row->addSubview(minus);
        auto name = ui::Label::create({ 95, 12, Width - 140, 22 });
        name->setFont(F4());
        name->setTextColor(C6());
        name->setText(coupon["couponName"].stringValue());
        row->addSubview(name);
        auto full = ui::Label::create({ 95, 36, Width - 140, 18 });
        full->setFont(F2());
        full->setTextColor(C5());
        full->setText("满" + coupon["full"].stringValue() + "元可用");
        row->addSubview(full);
        auto dates = ui::Label::create({ 95, 58, Width - 140, 18 });
        dates->setFont(F1());
        dates->setTextColor(C5());
        dates->setText(coupon["startTime"].stringValue() + " 至 " + coupon["endTime"].stringValue());
        row->addSubview(dates);
        list->addSubview(row);
    }
}

void QVCouponPopupView::showPopup()
{
    for (auto& window : ui::Application::sharedApplication()->windows())
        window->endEditing(true);
    auto self = std::static_pointer_cast<QVCouponPopupView>(shared_from_this());
    kit::Popup::create(self)->show();
}
