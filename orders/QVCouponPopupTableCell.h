#pragma once

#include "platform/foundation/Properties.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"
#include "ui/QVIBLabel.h"

#include <memory>
#include <string>

// One coupon of the coupon popup: the coupon picture with the value ("¥10") on its left part and
// the name, the spending threshold ("满100元可用") and the validity ("2016.05.01-2016.05.31") on
// its right part. Reuse identifier: its class name.
class QVCouponPopupTableCell : public ui::TableViewCell {
    CM_PROPERTIES(QVCouponPopupTableCell, ui::TableViewCell);

public:
    static constexpr const char* PriceFormat = "¥%@";
    static constexpr const char* FullFormat = "满%@元可用";
    static constexpr const char* DayFormat = "yyyy.MM.dd";

    static std::shared_ptr<QVCouponPopupTableCell> initWithStyle(ui::TableViewCellStyle = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = std::string(staticClassName()));

    const std::shared_ptr<ui::ImageView>& bgImageView() const { return m_bgImageView; }
    const std::shared_ptr<QVIBLabel>& priceLab() const { return m_priceLab; }
    const std::shared_ptr<QVIBLabel>& titleLab() const { return m_titleLab; }
    const std::shared_ptr<QVIBLabel>& descLab() const { return m_descLab; }
    const std::shared_ptr<QVIBLabel>& dateLab() const { return m_dateLab; }

    // Builds the row's views.
    void makeTableCell();
    // Fills the labels from a coupon dictionary ("minus", "couponName", "full", "startTime",
    // "endTime"). The last day of validity is one second before "endTime". A coupon that is not a
    // dictionary, or a value of the wrong kind or a date that does not read, leaves its label
    // blank.
    void setupCell(const fnd::Value& coupon);

protected:
    QVCouponPopupTableCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
        : ui::TableViewCell(style, std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;

private:
    std::shared_ptr<ui::ImageView> m_bgImageView;
    std::shared_ptr<QVIBLabel> m_priceLab;
    std::shared_ptr<QVIBLabel> m_titleLab;
    std::shared_ptr<QVIBLabel> m_descLab;
    std::shared_ptr<QVIBLabel> m_dateLab;
};
