#pragma once

#include "core/QVBaseTableViewCell.h"
#include "orders/QVBalanceDetailViewModel.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

// A cash-out in the day-book (121 high): its time, state, receiving account and signed amount.
// Reuse identifier: its class name.
class QVBalanceCashCell : public QVBaseTableViewCell {
    CM_PROPERTIES(QVBalanceCashCell, QVBaseTableViewCell);

public:
    static constexpr double Height = 121;
    static constexpr const char* Processing = "处理中";
    static constexpr const char* Processed = "已处理";

    static std::shared_ptr<QVBalanceCashCell> create(std::string reuseIdentifier = std::string(staticClassName()));

    // Outlets.
    std::shared_ptr<ui::Label> timeLable() const { return m_timeLable.lock(); }
    std::shared_ptr<ui::Label> statusLabel() const { return m_statusLabel.lock(); }
    std::shared_ptr<ui::Label> channelLabel() const { return m_channelLabel.lock(); }
    std::shared_ptr<ui::Label> summaryLabel() const { return m_summaryLabel.lock(); }

    const std::shared_ptr<QVBalanceDetailViewModel>& viewModel() const { return m_viewModel; }

    // Time "yyyy-MM-dd HH:mm:ss"; "处理中" (red) or "已处理" (grey), empty for any other state;
    // account kind and account run together; "+" or "-" by the direction, then the amount.
    void bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel) override;

protected:
    explicit QVBalanceCashCell(std::string reuseIdentifier)
        : QVBaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;

private:
    std::weak_ptr<ui::Label> m_timeLable;
    std::weak_ptr<ui::Label> m_statusLabel;
    std::weak_ptr<ui::Label> m_channelLabel;
    std::weak_ptr<ui::Label> m_summaryLabel;
    std::shared_ptr<QVBalanceDetailViewModel> m_viewModel;
};
