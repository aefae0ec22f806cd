#pragma once

#include "core/QVBaseTableViewCell.h"
#include "orders/QVCouponDetailViewModel.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <memory>

// One coupon as a ticket (105 high): its value on the stub, its title, period and condition on
// the body, and in the chooser a tick box. An unusable coupon is drawn grey without the box.
// Reuse identifier "QVCouponCell".
class QVCouponCell : public QVBaseTableViewCell {
    CM_PROPERTIES(QVCouponCell, QVBaseTableViewCell,
        (accessor, std::int64_t, couponCellStyle, setCouponCellStyle),
        (accessor, bool, enable, setEnable),
        (accessor, bool, selectCoupon, setSelectCoupon));

public:
    static constexpr double Height = 105;

    static std::shared_ptr<QVCouponCell> create(std::string reuseIdentifier = std::string(staticClassName()));

    // Outlets.
    std::shared_ptr<ui::Label> moneyLabel() const { return m_moneyLabel.lock(); }
    std::shared_ptr<ui::Label> couponTitleLabel() const { return m_couponTitleLabel.lock(); }
    std::shared_ptr<ui::Label> durationLabel() const { return m_durationLabel.lock(); }
    std::shared_ptr<ui::Label> comditionLabel() const { return m_comditionLabel.lock(); }
    std::shared_ptr<ui::ImageView> bk() const { return m_bk.lock(); }
    std::shared_ptr<ui::ImageView> selectedCouponImageView() const { return m_selectedCouponImageView.lock(); }

    // Value "￥…", title, period "yyyy.MM.dd-yyyy.MM.dd" (ending the second before endTime) and
    // "满…元可用"; then enable = (useStatus is 0).
    void bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel) override;

    // 1: the chooser's row, with a tick box while enabled; 0: browsing.
    std::int64_t couponCellStyle() const { return m_couponCellStyle; }
    void setCouponCellStyle(std::int64_t);
    // Usable look ("CouponIcon", coloured labels) or the grey one ("CouponIcon_Disable", no box).
    bool enable() const { return m_enable; }
    void setEnable(bool);
    // The tick box: "selectedCoupon" or "unselected".
    bool selectCoupon() const { return m_selectCoupon; }
    void setSelectCoupon(bool);

protected:
    explicit QVCouponCell(std::string reuseIdentifier)
        : QVBaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;

private:
    std::weak_ptr<ui::Label> m_moneyLabel;
    std::weak_ptr<ui::Label> m_couponTitleLabel;
    std::weak_ptr<ui::Label> m_durationLabel;
    std::weak_ptr<ui::Label> m_comditionLabel;
    std::weak_ptr<ui::ImageView> m_bk;
    std::weak_ptr<ui::ImageView> m_selectedCouponImageView;
    std::int64_t m_couponCellStyle { 0 };
    bool m_enable { true };
    bool m_selectCoupon { false };
};
