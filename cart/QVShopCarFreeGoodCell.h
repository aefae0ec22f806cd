#pragma once

#include "cart/QVShopCarModels.h"
#include "core/QVBaseTableViewCell.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <memory>
#include <string>

// One gift of an activity's gift list: picture, "[赠品]" title and, unless the gift is to be
// chosen, its quantity. The screen sets `type` (the activity's kind) and `multiple` (the gift
// multiple) before binding. Reuse identifier: its class name.
class QVShopCarFreeGoodCell : public QVBaseTableViewCell {
    CM_PROPERTIES(QVShopCarFreeGoodCell, QVBaseTableViewCell);

public:
    static constexpr const char* TitleFormat = "[赠品]%@";
    static constexpr const char* EarnedAmountFormat = "x%.0f%@";
    static constexpr const char* AmountFormat = "x%@%@";
    static constexpr const char* PlaceholderImage = "ProductListPlaceholder";

    static std::shared_ptr<QVShopCarFreeGoodCell> create(std::string reuseIdentifier = std::string(staticClassName()));

    // Outlets.
    std::shared_ptr<ui::ImageView> productImageView() const { return m_productImageView.lock(); }
    std::shared_ptr<ui::Label> productTitle() const { return m_productTitle.lock(); }
    std::shared_ptr<ui::Label> amountLabel() const { return m_amountLabel.lock(); }

    std::int64_t type() const { return m_type; }
    void setType(std::int64_t type) { m_type = type; }
    double multiple() const { return m_multiple; }
    void setMultiple(double multiple) { m_multiple = multiple; }

    // Binds a QVShopCarfreeGood: the title, the picture from `thumb` through the web-image loader
    // (placeholder "ProductListPlaceholder"), and the quantity: hidden for a choice gift, else
    // amount x multiple once the multiple is above 0, or the amount per multiple.
    void bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel) override;

protected:
    explicit QVShopCarFreeGoodCell(std::string reuseIdentifier)
        : QVBaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;

private:
    std::weak_ptr<ui::ImageView> m_productImageView;
    std::weak_ptr<ui::Label> m_productTitle;
    std::weak_ptr<ui::Label> m_amountLabel;
    std::int64_t m_type { 0 };
    double m_multiple { 0 };
};
