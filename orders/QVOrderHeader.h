#pragma once

#include "core/QVBaseTableViewHeaderFooterView.h"
#include "orders/QVOrderMainViewModel.h"

#include "platform/foundation/Properties.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Label.h"

#include <memory>
#include <optional>
#include <string>

// The order detail's section header (95.5 high, nib "QVOrderHeader", reuse identifier
// "QVOrderHeader"): supplier, date, bill number and the status text, which follows the header.
class QVOrderHeader : public QVBaseTableViewHeaderFooterView {
    CM_PROPERTIES(QVOrderHeader, QVBaseTableViewHeaderFooterView);

public:
    static constexpr double Height = 95.5;

    static std::shared_ptr<QVOrderHeader> create(std::string reuseIdentifier = std::string(staticClassName()));
    ~QVOrderHeader() override;

    // Outlets.
    std::shared_ptr<ui::Label> agentLab() const { return m_agentLab.lock(); }
    void setAgentLab(const std::shared_ptr<ui::Label>& v) { m_agentLab = v; }
    std::shared_ptr<ui::Label> dateLab() const { return m_dateLab.lock(); }
    void setDateLab(const std::shared_ptr<ui::Label>& v) { m_dateLab = v; }
    std::shared_ptr<ui::Label> orderLab() const { return m_orderLab.lock(); }
    void setOrderLab(const std::shared_ptr<ui::Label>& v) { m_orderLab = v; }
    std::shared_ptr<ui::Label> statusLab() const { return m_statusLab.lock(); }
    void setStatusLab(const std::shared_ptr<ui::Label>& v) { m_statusLab = v; }

    const std::shared_ptr<QVOrderMainViewModel>& viewModel() const { return m_viewModel; }

    // Nothing when already bound to this header.
    void bindViewModel(const std::shared_ptr<QVBaseViewModel>&) override;
    // "等待处理", "等待收货", "已收货", "已取消", "已搁置", "审核不通过", else the key itself.
    static std::string statusText(const std::optional<std::string>& status);

    void prepareForReuse() override;

protected:
    explicit QVOrderHeader(std::string reuseIdentifier) : QVBaseTableViewHeaderFooterView(std::move(reuseIdentifier)) { }
    friend class ui::View;

private:
    std::weak_ptr<ui::Label> m_agentLab;
    std::weak_ptr<ui::Label> m_dateLab;
    std::weak_ptr<ui::Label> m_orderLab;
    std::weak_ptr<ui::Label> m_statusLab;
    std::shared_ptr<QVOrderMainViewModel> m_viewModel;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
