#pragma once

#include "core/QVBaseView.h"
#include "orders/QVOrderMainViewModel.h"

#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The order detail's bottom bar: the total, the pay status text and, by status, the cancel or the
// pay button. It follows the bound header's status and pay status for as long as it lives.
class QVOrderDetailFooterView : public QVBaseView {
public:
    static std::shared_ptr<QVOrderDetailFooterView> create(const gfx::Rect& frame = {});
    ~QVOrderDetailFooterView() override;

    // Outlets, connected by the scene.
    std::shared_ptr<ui::View> topView() const { return m_topView.lock(); }
    void setTopView(const std::shared_ptr<ui::View>& v) { m_topView = v; }
    std::shared_ptr<ui::Label> payAmountLab() const { return m_payAmountLab.lock(); }
    void setPayAmountLab(const std::shared_ptr<ui::Label>& v) { m_payAmountLab = v; }
    std::shared_ptr<ui::Label> payStatusLab() const { return m_payStatusLab.lock(); }
    void setPayStatusLab(const std::shared_ptr<ui::Label>& v) { m_payStatusLab = v; }
    std::shared_ptr<ui::View> bottomView() const { return m_bottomView.lock(); }
    void setBottomView(const std::shared_ptr<ui::View>& v) { m_bottomView = v; }
    std::shared_ptr<ui::Button> cancelBtn() const { return m_cancelBtn.lock(); }
    void setCancelBtn(const std::shared_ptr<ui::Button>& v) { m_cancelBtn = v; }
    std::shared_ptr<ui::Button> payBtn() const { return m_payBtn.lock(); }
    void setPayBtn(const std::shared_ptr<ui::Button>& v) { m_payBtn = v; }
    std::shared_ptr<ui::Label> remarkLabel() const { return m_remarkLabel.lock(); }
    void setRemarkLabel(const std::shared_ptr<ui::Label>& v) { m_remarkLabel = v; }

    const std::shared_ptr<QVOrderMainViewModel>& viewModel() const { return m_viewModel; }

    // "总计:￥…", the buttons wired to the blocks, and the pay status text and buttons following
    // the header: "submit" the cancel button; "approve"/"delivery" "未付款" with the pay button,
    // or "已付款" once paid; anything else nothing.
    void bindViewModel(const std::shared_ptr<QVOrderMainViewModel>&, std::function<void()> cancelBlock, std::function<void()> payBlock);

protected:
    QVOrderDetailFooterView() = default;
    friend class ui::View;

private:
    void showState(const std::optional<std::string>& status, const std::optional<std::string>& payStatus);

    std::weak_ptr<ui::View> m_topView;
    std::weak_ptr<ui::Label> m_payAmountLab;
    std::weak_ptr<ui::Label> m_payStatusLab;
    std::weak_ptr<ui::View> m_bottomView;
    std::weak_ptr<ui::Button> m_cancelBtn;
    std::weak_ptr<ui::Button> m_payBtn;
    std::weak_ptr<ui::Label> m_remarkLabel;
    std::shared_ptr<QVOrderMainViewModel> m_viewModel;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
