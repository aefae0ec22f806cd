#pragma once

#include "catalogue/QVFilterModel.h"
#include "core/QVBaseViewModel.h"

#include "platform/rx/Command.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Property.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the filter panel offers for one search (brands, their series, each series' specs),
// the user's choice, the one-line path of that choice and whether the lists must be fetched again.
// The search model sets the scope (activityId, or categoryId and brandName) and keeps searchText
// equal to its own. Main thread only.
class QVFilterViewModel : public QVBaseViewModel {
public:
    using FilterList = std::vector<std::shared_ptr<QVFilterModel>>;

    CM_PROPERTIES(QVFilterViewModel, QVBaseViewModel,
        (std::int64_t, activityId, setActivityId),
        (accessor, std::string, searchText, setSearchText),
        (std::int64_t, categoryId, setCategoryId),
        (std::optional<std::string>, brandName, setBrandName),
        (accessor, std::string, selectedBrand, setSelectedBrand),
        (accessor, std::string, selectedSeries, setSelectedSeries),
        (accessor, std::string, selectedSpec, setSelectedSpec),
        (readonly, std::string, filterPath),
        (accessor, FilterList, filterList, setFilterList),
        (accessor, bool, needFetchData, setNeedFetchData));

    using FetchCommand = rx::Command<fnd::Value, fnd::Value>;

    // A model whose lists must be fetched, with an empty search text.
    static std::shared_ptr<QVFilterViewModel> create();
    ~QVFilterViewModel() override;

    // Observable properties: the current value, then every assignment. An empty choice (brand,
    // series or spec) means none.
    std::string searchText() const { return m_searchText.get(); }
    void setSearchText(std::string value) { m_searchText.set(std::move(value)); }
    rx::Signal<std::string> searchTextSignal() const { return m_searchText.signal(); }
    std::string selectedBrand() const { return m_selectedBrand.get(); }
    void setSelectedBrand(std::string value) { m_selectedBrand.set(std::move(value)); }
    rx::Signal<std::string> selectedBrandSignal() const { return m_selectedBrand.signal(); }
    std::string selectedSeries() const { return m_selectedSeries.get(); }
    void setSelectedSeries(std::string value) { m_selectedSeries.set(std::move(value)); }
    rx::Signal<std::string> selectedSeriesSignal() const { return m_selectedSeries.signal(); }
    std::string selectedSpec() const { return m_selectedSpec.get(); }
    void setSelectedSpec(std::string value) { m_selectedSpec.set(std::move(value)); }
    rx::Signal<std::string> selectedSpecSignal() const { return m_selectedSpec.signal(); }
    // The non-empty parts of brand, series and spec joined by ">"; with no choice, brandName on a
    // brand page without search text, else empty. Follows its four inputs.
    std::string filterPath() const { return m_filterPath.get(); }
    rx::Signal<std::string> filterPathSignal() const { return m_filterPath.signal(); }
    FilterList filterList() const { return m_filterList.get(); }
    void setFilterList(FilterList value) { m_filterList.set(std::move(value)); }
    rx::Signal<FilterList> filterListSignal() const { return m_filterList.signal(); }
    // YES after creation and whenever searchText changes to another text; NO after a list was built.
    bool needFetchData() const { return m_needFetchData.get(); }
    void setNeedFetchData(bool value) { m_needFetchData.set(value); }
    rx::Signal<bool> needFetchDataSignal() const { return m_needFetchData.signal(); }

    // Input ignored; one execution at a time. Asks for the lists of the activity (activityId 1 or
    // more), else of the search text (not empty), else of the category and brand; builds
    // filterList from the reply (needFetchData NO first), then delivers the reply's "data". A reply
    // that arrives after the scope (activity, text, category, brand) changed is dropped and the
    // lists of the current scope are asked for within the same execution. A failure leaves
    // filterList and needFetchData as they were.
    std::shared_ptr<FetchCommand> fetchFilterListCMD() const { return m_fetchFilterListCMD; }
    // Made on first use; completes at once and does nothing else.
    std::shared_ptr<FetchCommand> cancelCMD();

    // The combination of the four inputs that filterPath shows.
    static std::string pathOf(const std::string& brand, const std::string& series, const std::string& spec,
        const std::optional<std::string>& brandName, const std::string& searchText);
    // The brands of a filter reply's "data" object, as the panel lists them.
    static FilterList filterListFromReply(const fnd::Value& data);

protected:
    QVFilterViewModel() = default;

private:
    struct Scope {
        std::int64_t activityId;
        std::string searchText;
        std::int64_t categoryId;
        std::optional<std::string> brandName;
        bool operator==(const Scope&) const = default;
    };

    void setupViewModel();
    Scope scope() const;
    static rx::Signal<fnd::Value> request(const Scope&);
    static rx::Signal<fnd::Value> fetchCurrentScope(std::weak_ptr<QVFilterViewModel>);

    rx::Property<std::string> m_searchText;
    rx::Property<std::string> m_selectedBrand;
    rx::Property<std::string> m_selectedSeries;
    rx::Property<std::string> m_selectedSpec;
    rx::Property<std::string> m_filterPath;
    rx::Property<FilterList> m_filterList;
    rx::Property<bool> m_needFetchData { true };
    std::shared_ptr<FetchCommand> m_fetchFilterListCMD;
    std::shared_ptr<FetchCommand> m_cancelCMD;
    std::vector<std::shared_ptr<rx::Disposable>> m_subscriptions;
};
