#pragma once

#include "core/QVBaseTableViewCell.h"
#include "orders/QVBalanceDetailViewModel.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

// Money credited from a coupon in the day-book (69 high): its time and "+" the amount.
// Reuse identifier: its class name.
class QVBalanceCouponCell : public QVBaseTableViewCell {
    CM_PROPERTIES(QVBalanceCouponCell, QVBaseTableViewCell);

public:
    static constexpr double Height = 69;

    static std::shared_ptr<QVBalanceCouponCell> create(std::string reuseIdentifier = std::string(staticClassName()));

    // Outlets.
    std::shared_ptr<ui::Label> timeLable() const { return m_timeLable.lock(); }
    std::shared_ptr<ui::Label> summaryLabel() const { return m_summaryLabel.lock(); }

    const std::shared_ptr<QVBalanceDetailViewModel>& viewModel() const { return m_viewModel; }

    // Time "yyyy-MM-dd HH:mm:ss" and "+" the amount, whatever the direction says.
    void bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel) override;

protected:
    explicit QVBalanceCouponCell(std::string reuseIdentifier)
        : QVBaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;

private:
    std::weak_ptr<ui::Label> m_timeLable;
    std::weak_ptr<ui::Label> m_summaryLabel;
    std::shared_ptr<QVBalanceDetailViewModel> m_viewModel;
};
