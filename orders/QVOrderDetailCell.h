/*
 * Declares the goods-list row: the texts and the placeholder name it uses, a factory, read access
 * to the five subviews it owns, and the bind hook. didCreate builds the subviews and bindViewModel
 * fills them.
 */
#pragma once

#include "core/QVBaseTableViewCell.h"
#include "orders/QVOrderDetailViewModel.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

// One line of a bill on the goods list of the confirm-order screen: picture, title ("[赠品]" for
// a gift, which shows no price), price and quantity with its unit. Reuse identifier: its class name.
class QVOrderDetailCell : public QVBaseTableViewCell {
    CM_PROPERTIES(QVOrderDetailCell, QVBaseTableViewCell);

public:
    // The single slot takes the line's title.
    static constexpr const char* GiftTitleFormat = "[赠品]%@";
    static constexpr const char* PriceFormat = "￥%@";
    // Two slots, filled in order by the formatted quantity and then the sales unit.
    static constexpr const char* AmountFormat = "x%@%@";
    static constexpr const char* PlaceholderImage = "ProductListPlaceholder";

    static std::shared_ptr<QVOrderDetailCell> create(std::string reuseIdentifier = std::string(staticClassName()));

    const std::shared_ptr<ui::Label>& productTitleLabel() const { return m_productTitleLabel; }
    const std::shared_ptr<ui::Label>& amountLabel() const { return m_amountLabel; }
    const std::shared_ptr<ui::Label>& priceLabel() const { return m_priceLabel; }
    const std::shared_ptr<ui::Label>& moneyUnitLabel() const { return m_moneyUnitLabel; }
    const std::shared_ptr<ui::ImageView>& productImageView() const { return m_productImageView; }

    void bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel) override;

protected:
    // Protected, with ui::View as friend, so instances come from create() through View::make.
    explicit QVOrderDetailCell(std::string reuseIdentifier)
        : QVBaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;

private:
    // Strong references set by didCreate; bindViewModel uses them without null checks, so it needs
    // didCreate to have run.
    std::shared_ptr<ui::Label> m_productTitleLabel;
    std::shared_ptr<ui::Label> m_amountLabel;
    std::shared_ptr<ui::Label> m_priceLabel;
    std::shared_ptr<ui::Label> m_moneyUnitLabel;
    std::shared_ptr<ui::ImageView> m_productImageView;
};
