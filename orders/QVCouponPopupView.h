#pragma once

#include "platform/foundation/Properties.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/View.h"
#include "ui/QVIBLabel.h"

#include <memory>
#include <vector>

// The card that tells the operator that coupons reached the store's account: a red card 300
// wide with a heading picture, the title "N张优惠券已存入账户中, 请到“我”查看" and one 103-point
// row per coupon, 102 + 103 x count high but at most the screen height less 100 (the rows then
// scroll). A close button sits outside the card, above its top right corner. Shown in the popup
// container; closed by that button or a touch on the dimmed background, not by a touch on the
// card.
class QVCouponPopupView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
    CM_PROPERTIES(QVCouponPopupView, ui::View);

public:
    static constexpr double Width = 300;
    static constexpr double RowHeight = 103;
    static constexpr double ChromeHeight = 102;
    static constexpr const char* TitleFormat = "%@张优惠券已存入账户中, 请到“我”查看";

    // The coupons, in the order given (every element counts; one that is not a dictionary shows
    // a blank row).
    static std::shared_ptr<QVCouponPopupView> initWithCouponData(const fnd::Value& coupons);
    static std::shared_ptr<QVCouponPopupView> initWithFrame(const gfx::Rect& frame);

    const std::shared_ptr<ui::ImageView>& headerImgView() const { return m_headerImgView; }
    const std::shared_ptr<ui::ImageView>& backgroundImgView() const { return m_backgroundImgView; }
    const std::shared_ptr<QVIBLabel>& titleLab() const { return m_titleLab; }
    const std::shared_ptr<ui::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<ui::Button>& closeButton() const { return m_closeButton; }
    const std::vector<fnd::Value>& items() const { return m_items; }

    std::size_t couponCount() const { return m_items.size(); }
    std::shared_ptr<ui::Label> titleLabel() const { return m_titleLab; }

    // Builds the card's views.
    void setupDefaultVars();
    // Ends editing everywhere, then shows the card centred in the popup container with a bounce
    // over a dimmed background.
    void showPopup();
    // Closes the popup container that shows this card.
    void dismiss();
    void logFrame() { }

    // The close button lies outside the card; touches on it still reach it.
    bool pointInside(gfx::Point, const ui::Event* = nullptr) const override;

    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t) override { return std::ptrdiff_t(m_items.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return RowHeight; }

protected:
    QVCouponPopupView() = default;
    friend class ui::View;

private:
    std::shared_ptr<ui::ImageView> m_headerImgView;
    std::shared_ptr<ui::ImageView> m_backgroundImgView;
    std::shared_ptr<QVIBLabel> m_titleLab;
    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<ui::Button> m_closeButton;
    std::vector<fnd::Value> m_items;
};
