/*
 * Runs the paged goods lists of the catalogue through one command. Each execution goes execute,
 * then startFetch, which picks the service call for the current scope and gets its query from
 * parameters; each page that arrives goes through applyPage before it is passed on. Several fields
 * are shared between these calls: m_generation, m_running, m_droppedGeneration, m_reloadPending
 * and m_runningEnded. Together they let only one request run at a time, and they let a reload wait
 * for the running request to end. The command's own signals then turn fetchStatus back to idle or
 * to failed.
 */
#include "catalogue/QVSearchViewModel.h"

#include "net/QVSearchService.h"

CM_DEFINE_CLASS(QVSearchViewModel)

namespace {

// Used as the placeholder for text and brand models; an activity model uses its title instead.
constexpr const char* DefaultPlaceholder = "搜索商品、条码";

}

std::shared_ptr<QVSearchViewModel> QVSearchViewModel::create()
{
    auto model = std::shared_ptr<QVSearchViewModel>(new QVSearchViewModel);
    model->setupViewModel();
    return model;
}

std::shared_ptr<QVSearchViewModel> QVSearchViewModel::initWithPromotionAct(std::shared_ptr<QVPromotionActViewModel> activity)
{
    auto model = std::shared_ptr<QVSearchViewModel>(new QVSearchViewModel);
    model->setActViewModel(std::move(activity));
    model->setupViewModel();
    return model;
}

std::shared_ptr<QVSearchViewModel> QVSearchViewModel::initWithBrand(std::shared_ptr<QVBrandViewModel> brand)
{
    auto model = std::shared_ptr<QVSearchViewModel>(new QVSearchViewModel);
    model->setBrandViewModel(std::move(brand));
    model->setupViewModel();
    return model;
}

// The signals can outlive the model, so the subscriptions are ended here so that their callbacks
// stop.
QVSearchViewModel::~QVSearchViewModel()
{
    for (auto& subscription : m_subscriptions)
        subscription->dispose();
}

void QVSearchViewModel::setupViewModel()
{
    auto activity = actViewModel();
    auto brand = brandViewModel();
    // An activity with no title gets an empty placeholder, not the default one.
    setSearchPlaceholder(activity ? activity->title().value_or("") : DefaultPlaceholder);

    setFetchStatus(FetchIdle);
    setSearchText("");
    setLimit(20);
    setOffset(0);
    setHaveMoreData(true);
    setOnlyCode(false);

    auto filter = QVFilterViewModel::create();
    filter->setActivityId(activity ? activity->activityId() : 0);
    filter->setCategoryId(brand ? brand->categoryId().integerValue() : 0);
    filter->setBrandName(brand ? brand->brandName() : std::nullopt);
    setFilterViewModel(filter);

    std::weak_ptr<QVSearchViewModel> weak = std::static_pointer_cast<QVSearchViewModel>(shared_from_this());
    // Only text and brand models pass their search text to the filter, and only when the text
    // changes.
    if (!activity) {
        std::weak_ptr<QVFilterViewModel> weakFilter = filter;
        m_subscriptions.push_back(searchTextSignal().distinctUntilChanged().subscribeNext([weakFilter](const std::string& text) {
            if (auto filter = weakFilter.lock())
                filter->setSearchText(text);
        }));
    }

    // The closure holds the model only weakly, because the model owns the command; once the model
    // is gone, an execution yields an empty signal.
    m_fetchProductsCMD = FetchCommand::create([weak](const std::int64_t& fetchType) {
        auto self = weak.lock();
        return self ? self->execute(fetchType) : rx::Signal<fnd::Value>::empty();
    });
    // One request at a time is kept by execute() itself, so that a reload asked for meanwhile is
    // not refused.
    m_fetchProductsCMD->setAllowsConcurrentExecution(true);
    // Each page that gets through, from any execution, sets idle. A dropped page sends no value,
    // so its status stays loading until the reload that replaces it sets loading again.
    m_subscriptions.push_back(m_fetchProductsCMD->executionSignals().flatten().subscribeNext([weak](const fnd::Value&) {
        if (auto self = weak.lock())
            self->setFetchStatus(FetchIdle);
    }));
    m_subscriptions.push_back(m_fetchProductsCMD->errors().subscribeNext([weak](const fnd::Error&) {
        if (auto self = weak.lock())
            self->setFetchStatus(FetchFailed);
    }));
}

// If nothing is running, the fetch starts at once. While a request runs, a next page or repeat is
// refused, and so is a second reload asked for while one already waits.
rx::Signal<fnd::Value> QVSearchViewModel::execute(std::int64_t fetchType)
{
    if (!m_running)
        return startFetch(fetchType);
    if (fetchType != 0 || m_reloadPending)
        return rx::Signal<fnd::Value>::empty();

    // A new search replaces the page on its way: that page is dropped, and the reload starts
    // when its request has ended.
    m_reloadPending = true;
    // Marking the running generation as dropped makes startFetch's callbacks discard its values
    // and turn its error into a plain completion.
    m_droppedGeneration = m_generation;
    std::weak_ptr<QVSearchViewModel> weak = std::static_pointer_cast<QVSearchViewModel>(shared_from_this());
    // m_runningEnded is a replay subject, so even if the running request has ended before this
    // subscription, its completion is still seen and the reload starts.
    return m_runningEnded->signal().ignoreValues().then([weak]() {
        auto self = weak.lock();
        if (!self)
            return rx::Signal<fnd::Value>::empty();
        self->m_reloadPending = false;
        return self->startFetch(0);
    });
}

// Example with limit 20 and offset 40: type 0 asks for offset 0 and resets offset and haveMoreData
// before the request; type 1 asks for 60; any other type asks for 40 again.
fnd::Value QVSearchViewModel::parameters(std::int64_t fetchType)
{
    fnd::Value params = fnd::Value::dictionary({ { "limit", limit() } });
    if (fetchType == 0) {
        setOffset(0);
        setHaveMoreData(true);
        params.set("offset", 0);
    } else if (fetchType == 1) {
        params.set("offset", offset() + limit());
    } else {
        params.set("offset", offset());
    }

    auto filter = filterViewModel();
    std::string brand = filter ? filter->selectedBrand() : std::string();
    std::string series = filter ? filter->selectedSeries() : std::string();
    std::string spec = filter ? filter->selectedSpec() : std::string();
    if (!series.empty())
        params.set("series", series);
    if (!spec.empty())
        params.set("spec", spec);

    const char* onlyCodeText = onlyCode() ? "true" : "false";
    // The text itself goes into the query ("wd") only in the activity scope. The text scope passes
    // it to searchProductWithText, and the brand scope with empty text sends neither onlyCode nor
    // brand.
    if (actViewModel()) {
        if (!brand.empty())
            params.set("brand", brand);
        if (!searchText().empty()) {
            params.set("wd", searchText());
            params.set("onlyCode", onlyCodeText);
        }
    } else if (!brandViewModel() || !searchText().empty()) {
        params.set("onlyCode", onlyCodeText);
        if (!brand.empty())
            params.set("brand", brand);
    }
    return params;
}

rx::Signal<fnd::Value> QVSearchViewModel::startFetch(std::int64_t fetchType)
{
    // The scope is read now, at execution: a brand model with text typed in searches by text.
    setLastFetchType(fetchType);
    setFetchStatus(FetchLoading);
    auto params = parameters(fetchType);

    rx::Signal<fnd::Value> request;
    if (auto activity = actViewModel())
        request = QVSearchService::searchProductInAct(activity->activityId(), params);
    else if (auto brand = brandViewModel(); brand && searchText().empty())
        request = QVSearchService::searchProductInCategory(brand->categoryId().integerValue(),
            brand->brandName() ? fnd::Value(*brand->brandName()) : fnd::Value(), params);
    else
        request = QVSearchService::searchProductWithText(searchText(), params);

    // m_running is set here, before anything subscribes, so that an execute coming right after
    // already sees a request running.
    auto generation = ++m_generation;
    m_running = true;
    auto ended = rx::ReplaySubject<rx::Unit>::create(1);
    m_runningEnded = ended;
    std::weak_ptr<QVSearchViewModel> weak = std::static_pointer_cast<QVSearchViewModel>(shared_from_this());

    return rx::Signal<fnd::Value>::create([weak, request, generation, fetchType, ended](rx::Subscriber<fnd::Value> subscriber) {
        auto done = std::make_shared<bool>(false);
        // The done flag makes the end count once, whether it comes from an error, a completion or
        // a disposal. Only the newest generation clears m_running, so a late end of an older
        // request leaves a newer one marked as running.
        auto finish = [weak, generation, ended, done] {
            if (*done)
                return;
            *done = true;
            if (auto self = weak.lock(); self && self->m_generation == generation)
                self->m_running = false;
            ended->sendCompleted();
        };
        auto dropped = [weak, generation] {
            auto self = weak.lock();
            return !self || self->m_droppedGeneration == generation;
        };
        auto subscription = request.subscribe(
            [weak, fetchType, dropped, subscriber](const fnd::Value& data) {
                // The page of a dropped request is neither applied nor passed on, and neither is
                // any value that arrives after the model is gone.
                if (dropped())
                    return;
                if (auto self = weak.lock())
                    self->applyPage(data, fetchType);
                subscriber.sendNext(data);
            },
            [finish, dropped, subscriber](const fnd::Error& error) {
                bool wasDropped = dropped();
                // The run ends before the error is sent, so a waiting reload has started by the
                // time the command reports the failure.
                finish();
                if (wasDropped)
                    subscriber.sendCompleted();
                else
                    subscriber.sendError(error);
            },
            [finish, subscriber] {
                finish();
                subscriber.sendCompleted();
            });
        // Disposing of the execution also ends the run, so a pending reload still starts.
        return rx::Disposable::create([subscription, finish] {
            subscription->dispose();
            finish();
        });
    });
}

void QVSearchViewModel::applyPage(const fnd::Value& data, std::int64_t fetchType)
{
    auto activity = actViewModel();
    Products page;
    // Entries that are not dictionaries are skipped and do not count toward the size of the page.
    const auto& goodses = data["goodses"].items();
    page.reserve(goodses.size());
    for (auto& object : goodses) {
        if (!object.isDictionary())
            continue;
        auto goods = QVBaseViewModel::initWithInfo<QVProductInfoViewModel>(object);
        if (activity) {
            goods->setActivityId(activity->activityId());
            goods->setActivityRemark(activity->remark().value_or(""));
            goods->setActivityType(activity->activityType().value_or(""));
            // Each goods model gets its own copy of the activity, not the shared activity model.
            goods->setActViewModel(activity->copy());
        } else {
            goods->setActivityId(0);
            goods->setActivityRemark("");
            goods->setActivityType("normal");
            goods->setActViewModel(nullptr);
        }
        page.push_back(std::move(goods));
    }

    // Example with limit 20: a type 1 page at offset 40 moves offset to 60, and its goods are
    // appended to those already there.
    if (fetchType == 1)
        setOffset(offset() + limit());
    auto current = products();
    if (offset() != 0 && !current.empty()) {
        current.insert(current.end(), page.begin(), page.end());
        setProducts(std::move(current));
    } else {
        setProducts(page);
    }
    // Example with limit 20: a full page of 20 keeps haveMoreData true, while 13 goods set it to
    // false.
    setHaveMoreData(page.size() >= limit());
}
