#pragma once

#include "core/QVBaseTableViewCell.h"
#include "orders/QVOrderDetailViewModel.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>

// One line of a bill in the order detail (90 high): picture, title ("[赠品]" before a gift's,
// which shows no price), price and "x" the amount with its unit ("件" when it has none).
// Reuse identifier "QVOrderProductCell".
class QVOrderProductCell : public QVBaseTableViewCell {
    CM_PROPERTIES(QVOrderProductCell, QVBaseTableViewCell);

public:
    static constexpr double Height = 90;

    static std::shared_ptr<QVOrderProductCell> create(std::string reuseIdentifier = std::string(staticClassName()));

    // Outlets.
    std::shared_ptr<ui::ImageView> productImageView() const { return m_productImageView.lock(); }
    std::shared_ptr<ui::Label> productTitleLabel() const { return m_productTitleLabel.lock(); }
    std::shared_ptr<ui::Label> productPriceLabel() const { return m_productPriceLabel.lock(); }
    std::shared_ptr<ui::Label> amountLabel() const { return m_amountLabel.lock(); }

    void bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel) override;

protected:
    explicit QVOrderProductCell(std::string reuseIdentifier)
        : QVBaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;

private:
    std::weak_ptr<ui::ImageView> m_productImageView;
    std::weak_ptr<ui::Label> m_productTitleLabel;
    std::weak_ptr<ui::Label> m_productPriceLabel;
    std::weak_ptr<ui::Label> m_amountLabel;
};
