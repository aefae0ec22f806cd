/*
 * Shows at most one of three child views (loading, finished or error) for the state that stateFor
 * derives from the search model's haveMoreData and fetchStatus and whether the model holds goods.
 * bindViewModel follows both signals together and recomputes the state on every change. The serial
 * disposable replaces the old subscription on rebind and drops it on reuse and destruction.
 */
#include "catalogue/QVProductListFooterView.h"

#include "platform/ui/Nib.h"

#include <tuple>

CM_DEFINE_CLASS(QVProductListFooterView)

std::shared_ptr<QVProductListFooterView> QVProductListFooterView::create(std::string reuseIdentifier)
{
    // The default frame, 44 high, matches the controller's FooterHeight.
    return View::make<QVProductListFooterView>(gfx::Rect { 0, 0, 375, 44 }, std::move(reuseIdentifier));
}

std::shared_ptr<QVProductListFooterView> QVProductListFooterView::loadFromNib()
{
    auto nib = ui::Nib::nibWithName(NibName);
    if (!nib)
        return nullptr;
    // The first top-level object of this class is returned; any other objects in the nib are
    // skipped.
    for (auto& object : nib->instantiateWithOwner())
        if (auto footer = std::dynamic_pointer_cast<QVProductListFooterView>(object))
            return footer;
    return nullptr;
}

QVProductListFooterView::~QVProductListFooterView()
{
    m_binding->dispose();
}

QVProductListFooterView::State QVProductListFooterView::stateFor(bool haveMoreData, std::int32_t fetchStatus, bool hasProducts)
{
    if (fetchStatus == QVSearchViewModel::FetchFailed)
        return State::Error;
    // For example, idle with 20 goods gives Loading when more data exists and Finished when none
    // is left; idle with no goods gives None.
    if (fetchStatus == QVSearchViewModel::FetchIdle) {
        if (!hasProducts)
            return State::None;
        return haveMoreData ? State::Loading : State::Finished;
    }
    // Loading.
    if (haveMoreData && !hasProducts)
        return State::None;
    return State::Loading;
}

void QVProductListFooterView::bindViewModel(const std::shared_ptr<QVSearchViewModel>& model)
{
    m_viewModel = model;
    if (!model) {
        m_binding->setDisposable(nullptr);
        showState(State::None);
        return;
    }
    // The subscription holds the footer weakly, so the footer's own serial disposable does not
    // keep it alive.
    std::weak_ptr<QVProductListFooterView> weak = std::static_pointer_cast<QVProductListFooterView>(sharedView());
    m_binding->setDisposable(rx::combineLatest(model->haveMoreDataSignal(), model->fetchStatusSignal())
            .subscribeNext([weak](const std::tuple<bool, std::int32_t>& values) {
                auto self = weak.lock();
                if (!self)
                    return;
                auto model = self->viewModel();
                // The signals carry only the two flags, so whether goods exist is read from the
                // model each time a value arrives.
                bool hasProducts = model && !model->products().empty();
                self->showState(stateFor(std::get<0>(values), std::get<1>(values), hasProducts));
            }));
}

void QVProductListFooterView::prepareForReuse()
{
    ui::TableViewHeaderFooterView::prepareForReuse();
    m_binding->setDisposable(nullptr);
}

void QVProductListFooterView::showState(State state)
{
    m_state = state;
    if (auto v = loadingView())
        v->setHidden(state != State::Loading);
    if (auto v = finishView())
        v->setHidden(state != State::Finished);
    if (auto v = errorView())
        v->setHidden(state != State::Error);
}
