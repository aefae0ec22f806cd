#pragma once

#include "cart/QVShopCarModels.h"
#include "cart/QVShopCarProductCellDelegate.h"
#include "core/QVBaseTableViewCell.h"
#include "ui/NumberView.h"
#include "ui/NumberViewDelegate.h"
#include "ui/QVDashLineView.h"
#include "ui/QVIBButton.h"
#include "ui/QVIBLabel.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

// One cart line: its select button, picture, title, price (and the struck-through original price
// of a special offer), sales unit, quantity stepper, the notice of a line that cannot be bought,
// the same-goods gift label and the dash lines that tie an activity's lines together. Reuse
// identifier: its class name.
//
// The stepper counts steps of salesUnitFactor sales units (steps of 1 when the factor is below
// 1). Only the operator's changes (buttons, typing) rewrite the line's amount; binding a reused
// row shows the line's quantity without touching it.
class QVShopCarProductCell : public QVBaseTableViewCell, public NumberViewDelegate {
    CM_PROPERTIES(QVShopCarProductCell, QVBaseTableViewCell);

public:
    static constexpr const char* UnitFormat = "x%d%@";
    static constexpr const char* DefaultUnit = "件";
    static constexpr const char* DisableNotice = "商品已下架，无法购买";
    static constexpr const char* InvalidActivityNotice = "活动已失效，无法购买";
    static constexpr const char* OriginalPriceFormat = "￥%@";
    static constexpr const char* PlaceholderImage = "ProductListPlaceholder";
    static constexpr std::int64_t MaxSteps = 9999;

    static std::shared_ptr<QVShopCarProductCell> create(std::string reuseIdentifier = std::string(staticClassName()));

    // Outlets.
    const std::shared_ptr<QVIBButton>& selectedBtn() const { return m_selectedBtn; }
    const std::shared_ptr<ui::ImageView>& productImageView() const { return m_productImageView; }
    const std::shared_ptr<QVIBLabel>& productLabel() const { return m_productLabel; }
    const std::shared_ptr<QVIBLabel>& priceLabel() const { return m_priceLabel; }
    const std::shared_ptr<ui::Label>& unitLabel() const { return m_unitLabel; }
    const std::shared_ptr<NumberView>& numberView() const { return m_numberView; }
    const std::shared_ptr<ui::Label>& noticeLabel() const { return m_noticeLabel; }
    const std::shared_ptr<ui::Label>& originalPriceLabel() const { return m_originalPriceLabel; }
    const std::shared_ptr<QVDashLineView>& topDashLine() const { return m_topDashLine; }
    const std::shared_ptr<QVDashLineView>& bottomDashLine() const { return m_bottomDashLine; }
    const std::shared_ptr<ui::Label>& giftLabel() const { return m_giftLabel; }
    const std::shared_ptr<ui::ImageView>& disableSign() const { return m_disableSign; }

    const std::shared_ptr<QVShopCarProductViewModel>& viewModel() const { return m_viewModel; }
    std::shared_ptr<QVShopCarProductCellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QVShopCarProductCellDelegate> delegate) { m_delegate = std::move(delegate); }

    // The stepper's step for a line: salesUnitFactor, or 1 when that is below 1.
    static std::int32_t stepOf(const QVShopCarProductViewModel&);

    // Shows the line: stepper (its amount in steps, rounded up), price, unit, notice and disable
    // sign, original price, title and picture. The line's amount is left as it is.
    void bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel) override;
    // Tells the delegate handleSelectedBtn with this cell.
    void onSelectedBtnClicked();
    // From the stepper: outside binding, amount = n steps and the delegate hears handleNumber.
    void onNumberChange(std::int64_t number) override;

protected:
    explicit QVShopCarProductCell(std::string reuseIdentifier)
        : QVBaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;

private:
    std::shared_ptr<QVIBButton> m_selectedBtn;
    std::shared_ptr<ui::ImageView> m_productImageView;
    std::shared_ptr<QVIBLabel> m_productLabel;
    std::shared_ptr<QVIBLabel> m_priceLabel;
    std::shared_ptr<ui::Label> m_unitLabel;
    std::shared_ptr<NumberView> m_numberView;
    std::shared_ptr<ui::Label> m_noticeLabel;
    std::shared_ptr<ui::Label> m_originalPriceLabel;
    std::shared_ptr<QVDashLineView> m_topDashLine;
    std::shared_ptr<QVDashLineView> m_bottomDashLine;
    std::shared_ptr<ui::Label> m_giftLabel;
    std::shared_ptr<ui::ImageView> m_disableSign;
    std::shared_ptr<QVShopCarProductViewModel> m_viewModel;
    std::weak_ptr<QVShopCarProductCellDelegate> m_delegate;
    bool m_binding { false };
};
