#pragma once

#include "catalogue/QVBrandViewModel.h"
#include "catalogue/QVFilterViewModel.h"
#include "catalogue/QVProductInfoViewModel.h"
#include "catalogue/QVPromotionActViewModel.h"
#include "core/QVBaseViewModel.h"

#include "platform/rx/Command.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Property.h"
#include "platform/rx/ReplaySubject.h"
#include "platform/rx/Unit.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The model behind every paged goods list of the catalogue: a text or barcode search, the goods
// of one brand of a category, or the goods of one promotion activity. The scope is decided at each
// execution: the activity when there is one; else the brand while the search text is empty; else
// the text. Pages of `limit` goods become goods models. Main thread only.
class QVSearchViewModel : public QVBaseViewModel {
public:
    using Products = std::vector<std::shared_ptr<QVProductInfoViewModel>>;

    CM_PROPERTIES(QVSearchViewModel, QVBaseViewModel,
        (accessor, Products, products, setProducts),
        (accessor, std::string, searchText, setSearchText),
        (std::string, searchPlaceholder, setSearchPlaceholder),
        (std::uint64_t, limit, setLimit),
        (std::uint64_t, offset, setOffset),
        (accessor, bool, haveMoreData, setHaveMoreData),
        (bool, onlyCode, setOnlyCode),
        (fnd::Value, lastFetchType, setLastFetchType, "NSNumber"),
        (accessor, std::int32_t, fetchStatus, setFetchStatus),
        (std::shared_ptr<QVPromotionActViewModel>, actViewModel, setActViewModel),
        (std::shared_ptr<QVBrandViewModel>, brandViewModel, setBrandViewModel),
        (std::shared_ptr<QVFilterViewModel>, filterViewModel, setFilterViewModel));

    // The input is the fetch type: 0 reload from the first page, 1 next page, any other value the
    // page at the current offset again.
    using FetchCommand = rx::Command<std::int64_t, fnd::Value>;

    // fetchStatus values.
    static constexpr std::int32_t FetchIdle = 0;
    static constexpr std::int32_t FetchLoading = 1;
    static constexpr std::int32_t FetchFailed = 2;

    // A text search.
    static std::shared_ptr<QVSearchViewModel> create();
    // A search scoped to the activity (its title as placeholder).
    static std::shared_ptr<QVSearchViewModel> initWithPromotionAct(std::shared_ptr<QVPromotionActViewModel> activity);
    // The goods of one brand of a category.
    static std::shared_ptr<QVSearchViewModel> initWithBrand(std::shared_ptr<QVBrandViewModel> brand);
    ~QVSearchViewModel() override;

    // Observable properties: the current value, then every assignment.
    Products products() const { return m_products.get(); }
    void setProducts(Products value) { m_products.set(std::move(value)); }
    rx::Signal<Products> productsSignal() const { return m_products.signal(); }
    std::string searchText() const { return m_searchText.get(); }
    void setSearchText(std::string value) { m_searchText.set(std::move(value)); }
    rx::Signal<std::string> searchTextSignal() const { return m_searchText.signal(); }
    bool haveMoreData() const { return m_haveMoreData.get(); }
    void setHaveMoreData(bool value) { m_haveMoreData.set(value); }
    rx::Signal<bool> haveMoreDataSignal() const { return m_haveMoreData.signal(); }
    std::int32_t fetchStatus() const { return m_fetchStatus.get(); }
    void setFetchStatus(std::int32_t value) { m_fetchStatus.set(value); }
    rx::Signal<std::int32_t> fetchStatusSignal() const { return m_fetchStatus.signal(); }

    // Loads a page (see FetchCommand). Each execution sets lastFetchType and fetchStatus 1, forms
    // the parameters of its scope, and applies the page before delivering the reply's "data";
    // fetchStatus then becomes 0, or 2 on a failure (products unchanged). One request runs at a
    // time: a next page asked for meanwhile starts nothing, while a reload asked for meanwhile is
    // kept and runs as soon as the running request ends, whose page is then dropped.
    std::shared_ptr<FetchCommand> fetchProductsCMD() const { return m_fetchProductsCMD; }

    // Applies one reply's "data" object as the page of an execution of that fetch type: each object
    // of "goodses" becomes a goods model carrying the scope's activity (id, remark, type and its own
    // copy of the activity) or none; offset grows by limit for type 1; the goods are appended when
    // offset is not 0 and there are goods already, else they replace them; haveMoreData tells
    // whether the page was full.
    void applyPage(const fnd::Value& data, std::int64_t fetchType);

protected:
    QVSearchViewModel() = default;

private:
    void setupViewModel();
    rx::Signal<fnd::Value> execute(std::int64_t fetchType);
    rx::Signal<fnd::Value> startFetch(std::int64_t fetchType);
    fnd::Value parameters(std::int64_t fetchType);

    rx::Property<Products> m_products;
    rx::Property<std::string> m_searchText;
    rx::Property<bool> m_haveMoreData { true };
    rx::Property<std::int32_t> m_fetchStatus { 0 };
    std::shared_ptr<FetchCommand> m_fetchProductsCMD;
    std::vector<std::shared_ptr<rx::Disposable>> m_subscriptions;

    // The request that runs, and whether a reload waits for it to end.
    std::uint64_t m_generation { 0 };
    bool m_running { false };
    bool m_reloadPending { false };
    std::uint64_t m_droppedGeneration { 0 };
    std::shared_ptr<rx::ReplaySubject<rx::Unit>> m_runningEnded;
};
