/*
 * Builds the filter panel's view model. setupViewModel wires subscriptions that raise
 * needFetchData when the search text changes and rebuild filterPath whenever a choice or the
 * search text changes. The fetch command snapshots the scope, asks one of three service requests,
 * and on reply either asks again for a newer scope or parses the reply into brands with their
 * series and specs. Every subscription holds the model weakly and is disposed in the destructor.
 */
#include "catalogue/QVFilterViewModel.h"

#include "net/QVSearchService.h"

#include <tuple>

CM_DEFINE_CLASS(QVFilterViewModel)

namespace {

constexpr const char* AllSeries = "所有系列";
constexpr const char* AllSpecs = "所有规格";

}

// setupViewModel calls shared_from_this, so it can only run once a shared_ptr owns the object,
// which is why it runs here rather than in the constructor.
std::shared_ptr<QVFilterViewModel> QVFilterViewModel::create()
{
    auto model = std::shared_ptr<QVFilterViewModel>(new QVFilterViewModel);
    model->setupViewModel();
    return model;
}

QVFilterViewModel::~QVFilterViewModel()
{
    for (auto& subscription : m_subscriptions)
        subscription->dispose();
}

void QVFilterViewModel::setupViewModel()
{
    setNeedFetchData(true);
    setSearchText("");
    std::weak_ptr<QVFilterViewModel> weak = std::static_pointer_cast<QVFilterViewModel>(shared_from_this());

    // The property signal first delivers the current text, so this sets the flag at once;
    // distinctUntilChanged stops an assignment of the same text from raising the flag again.
    m_subscriptions.push_back(searchTextSignal().distinctUntilChanged().subscribeNext([weak](const std::string&) {
        if (auto self = weak.lock())
            self->setNeedFetchData(true);
    }));
    // combineLatest fires once all four signals have a value, which their properties give at once,
    // then on any later change; brandName is read at that moment and not observed, so changing
    // brandName alone does not refresh filterPath.
    m_subscriptions.push_back(rx::combineLatest(selectedBrandSignal(), selectedSeriesSignal(), selectedSpecSignal(), searchTextSignal())
            .subscribeNext([weak](const std::tuple<std::string, std::string, std::string, std::string>& inputs) {
                auto self = weak.lock();
                if (!self)
                    return;
                auto& [brand, series, spec, text] = inputs;
                self->m_filterPath.set(pathOf(brand, series, spec, self->brandName(), text));
            }));

    // The command's input is ignored; each execution starts from whatever scope is current when it
    // runs.
    m_fetchFilterListCMD = FetchCommand::create([weak](const fnd::Value&) { return fetchCurrentScope(weak); });
}

std::string QVFilterViewModel::pathOf(const std::string& brand, const std::string& series, const std::string& spec,
    const std::optional<std::string>& brandName, const std::string& searchText)
{
    // Example: brand "A", series "" and spec "S" give "A>S"; brand "" and series "X" give "X"; all
    // three empty with brandName "B" give "B" only while the search text is empty, otherwise "".
    std::string path = brand;
    for (auto* part : { &series, &spec }) {
        if (part->empty())
            continue;
        path = path.empty() ? *part : path + ">" + *part;
    }
    if (path.empty() && brandName && !brandName->empty() && searchText.empty())
        path = *brandName;
    return path;
}

QVFilterViewModel::Scope QVFilterViewModel::scope() const
{
    return Scope { activityId(), searchText(), categoryId(), brandName() };
}

// Activity wins over search text, and search text over category; an absent brandName is sent as an
// empty Value.
rx::Signal<fnd::Value> QVFilterViewModel::request(const Scope& scope)
{
    if (scope.activityId >= 1)
        return QVSearchService::filterListWithActId(scope.activityId);
    if (!scope.searchText.empty())
        return QVSearchService::filterListWithSearch(scope.searchText);
    return QVSearchService::filterListWithCategory(scope.categoryId,
        scope.brandName ? fnd::Value(*scope.brandName) : fnd::Value());
}

// Each call takes a fresh scope snapshot; if the scope changed before the reply arrives, it calls
// itself again inside flattenMap, so one execution keeps running until a reply matches the scope
// it was asked for.
rx::Signal<fnd::Value> QVFilterViewModel::fetchCurrentScope(std::weak_ptr<QVFilterViewModel> weak)
{
    auto self = weak.lock();
    if (!self)
        return rx::Signal<fnd::Value>::empty();
    auto asked = self->scope();
    return request(asked).flattenMap([weak, asked](const fnd::Value& data) {
        auto self = weak.lock();
        if (!self)
            return rx::Signal<fnd::Value>::empty();
        // The search moved on while the lists were on their way: ask for the current ones.
        if (self->scope() != asked)
            return fetchCurrentScope(weak);
        auto list = filterListFromReply(data);
        // The flag is lowered before the list is published, so filterList subscribers already see
        // needFetchData as NO.
        self->setNeedFetchData(false);
        self->setFilterList(std::move(list));
        return rx::Signal<fnd::Value>::just(data);
    });
}

QVFilterViewModel::FilterList QVFilterViewModel::filterListFromReply(const fnd::Value& data)
{
    FilterList list;
    // Entries that are not dictionaries or lack a brand string are skipped, as are series without
    // a title, and specs without a string are dropped.
    for (auto& entry : data["filter"].items()) {
        auto brandName = entry["brand"].asString();
        if (!entry.isDictionary() || !brandName)
            continue;
        auto brand = QVFilterModel::create();
        brand->setBrand(*brandName);
        auto all = QVFilterSeriesModel::create();
        // Every brand starts with an AllSeries section that has no spec rows.
        all->setSectionTitle(AllSeries);
        brand->addSeries(all);

        for (auto& seriesEntry : entry["goodsSeriesFilters"].items()) {
            auto title = seriesEntry["series"].asString();
            if (!seriesEntry.isDictionary() || !title)
                continue;
            auto series = QVFilterSeriesModel::create();
            series->setSectionTitle(*title);
            brand->addSeries(series);
            // Every series starts with an AllSpecs row, so addSpec drops any later spec text equal
            // to it.
            series->addSpec(AllSpecs);
            for (auto& specEntry : seriesEntry["specList"].items()) {
                if (auto spec = specEntry["spec"].asString())
                    series->addSpec(*spec);
            }
        }
        list.push_back(std::move(brand));
    }
    return list;
}

std::shared_ptr<QVFilterViewModel::FetchCommand> QVFilterViewModel::cancelCMD()
{
    // Made once and kept, so every call returns the same command; an execution emits nothing and
    // completes.
    if (!m_cancelCMD)
        m_cancelCMD = FetchCommand::create([](const fnd::Value&) { return rx::Signal<fnd::Value>::empty(); });
    return m_cancelCMD;
}
