#pragma once

#include "catalogue/QVSearchViewModel.h"

#include "platform/foundation/Properties.h"
#include "platform/rx/SerialDisposable.h"
#include "platform/ui/TableViewHeaderFooterView.h"

#include <memory>

// The line under the product list: loading, all loaded, failed, or nothing, after the paging
// state of its search model. Nib "QVProductListFooterView".
class QVProductListFooterView : public ui::TableViewHeaderFooterView {
    CM_PROPERTIES(QVProductListFooterView, ui::TableViewHeaderFooterView);

public:
    static constexpr const char* NibName = "QVProductListFooterView";

    enum class State { None, Loading, Finished, Error };

    // An unconnected footer (the nib connects the three views).
    static std::shared_ptr<QVProductListFooterView> create(std::string reuseIdentifier = NibName);
    // The nib's footer; null when the nib is not registered.
    static std::shared_ptr<QVProductListFooterView> loadFromNib();
    ~QVProductListFooterView() override;

    // The state for the model's haveMoreData, fetchStatus (other than 0 and 2 counts as 1) and
    // whether it holds goods.
    static State stateFor(bool haveMoreData, std::int32_t fetchStatus, bool hasProducts);

    // Outlets.
    std::shared_ptr<ui::View> loadingView() const { return m_loadingView.lock(); }
    void setLoadingView(const std::shared_ptr<ui::View>& v) { m_loadingView = v; }
    std::shared_ptr<ui::View> finishView() const { return m_finishView.lock(); }
    void setFinishView(const std::shared_ptr<ui::View>& v) { m_finishView = v; }
    std::shared_ptr<ui::View> errorView() const { return m_errorView.lock(); }
    void setErrorView(const std::shared_ptr<ui::View>& v) { m_errorView = v; }

    std::shared_ptr<QVSearchViewModel> viewModel() const { return m_viewModel.lock(); }
    // Keeps the model weakly and follows its haveMoreData and fetchStatus until the next reuse.
    void bindViewModel(const std::shared_ptr<QVSearchViewModel>&);
    State state() const { return m_state; }

    void prepareForReuse() override;

protected:
    explicit QVProductListFooterView(std::string reuseIdentifier) : ui::TableViewHeaderFooterView(std::move(reuseIdentifier)) { }
    friend class ui::View;

private:
    void showState(State);

    std::weak_ptr<ui::View> m_loadingView;
    std::weak_ptr<ui::View> m_finishView;
    std::weak_ptr<ui::View> m_errorView;
    std::weak_ptr<QVSearchViewModel> m_viewModel;
    std::shared_ptr<rx::SerialDisposable> m_binding = rx::SerialDisposable::create();
    State m_state { State::None };
};
