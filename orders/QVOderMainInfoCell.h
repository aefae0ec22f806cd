#pragma once

#include "core/QVBaseTableViewCell.h"
#include "orders/QVOrderMainViewModel.h"

#include "platform/foundation/Properties.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// A bill's card in the order list (107 high): supplier, date, number, status text, amount and,
// by status, the cancel button, the pay button or the paid label. It follows its header's status
// and pay status until it is bound again. Reuse identifier "QVOderMainInfoCell".
class QVOderMainInfoCell : public QVBaseTableViewCell {
    CM_PROPERTIES(QVOderMainInfoCell, QVBaseTableViewCell);

public:
    static constexpr double Height = 107;
    static constexpr const char* PaidText = "已付款";

    static std::shared_ptr<QVOderMainInfoCell> create(std::string reuseIdentifier = std::string(staticClassName()));
    ~QVOderMainInfoCell() override;

    // Outlets.
    std::shared_ptr<ui::Label> agentLabel() const { return m_agentLabel.lock(); }
    std::shared_ptr<ui::Label> timeLabel() const { return m_timeLabel.lock(); }
    std::shared_ptr<ui::Label> codeLabel() const { return m_codeLabel.lock(); }
    std::shared_ptr<ui::Label> statusLabel() const { return m_statusLabel.lock(); }
    std::shared_ptr<ui::Label> priceLabel() const { return m_priceLabel.lock(); }
    std::shared_ptr<ui::Button> payBtn() const { return m_payBtn.lock(); }
    std::shared_ptr<ui::Button> cancelBtn() const { return m_cancelBtn.lock(); }
    std::shared_ptr<ui::Label> payLabel() const { return m_payLabel.lock(); }

    const std::shared_ptr<QVOrderMainViewModel>& viewModel() const { return m_viewModel; }

    // Fills the card from the header, wires the two buttons to the blocks, and follows the
    // header's status and pay status (ending what an earlier binding followed).
    void bindViewModel(const std::shared_ptr<QVOrderMainViewModel>&, std::function<void()> cancelBlock, std::function<void()> payBlock);
    // The card's status text: "等待审核", "等待收货", "等待付款"/"已经完成" (delivery by payment),
    // "已经取消", "已经搁置", "审核失败", or "" for any other.
    static std::string status(const std::optional<std::string>& status, const std::optional<std::string>& payStatus);

    void prepareForReuse() override;

protected:
    explicit QVOderMainInfoCell(std::string reuseIdentifier)
        : QVBaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;

private:
    void showState(const std::optional<std::string>& status, const std::optional<std::string>& payStatus);
    void unbind();

    std::weak_ptr<ui::Label> m_agentLabel;
    std::weak_ptr<ui::Label> m_timeLabel;
    std::weak_ptr<ui::Label> m_codeLabel;
    std::weak_ptr<ui::Label> m_statusLabel;
    std::weak_ptr<ui::Label> m_priceLabel;
    std::weak_ptr<ui::Button> m_payBtn;
    std::weak_ptr<ui::Button> m_cancelBtn;
    std::weak_ptr<ui::Label> m_payLabel;
    std::shared_ptr<QVOrderMainViewModel> m_viewModel;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
    std::optional<ui::Control::ActionToken> m_payToken;
    std::optional<ui::Control::ActionToken> m_cancelToken;
};
