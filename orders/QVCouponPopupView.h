#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

// The popup that tells the user how many coupons reached the account: 300 points wide, a
// title, and one 103-point row per coupon (amount off, name, threshold, validity), at most the
// screen height less 100 points high (the rows then scroll).
class QVCouponPopupView : public ui::View {
public:
    static constexpr double Width = 300;
    static constexpr double RowHeight = 103;
    static constexpr double ChromeHeight = 102;

    // Coupons: dictionaries with "minus", "couponName", "full", "startTime" and "endTime".
    static std::shared_ptr<QVCouponPopupView> initWithCouponData(const fnd::Value& coupons);

    std::size_t couponCount() const { return m_count; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return m_titleLabel; }

    // Ends editing everywhere, then shows the view centred in the popup container over a dimmed
    // background; a touch on the background closes it.
    void showPopup();

protected:
    QVCouponPopupView() = default;
    friend class ui::View;

private:
    void build(const fnd::Value& coupons);

    std::size_t m_count { 0 };
    std::shared_ptr<ui::Label> m_titleLabel;
};
