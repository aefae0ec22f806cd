/*
 * Shows favourite goods grouped by brand: the left table lists the view model's brand names, and
 * the right table shows the goods of the selected brand, cached per brand in the model's
 * goodsList. viewDidLoad prepares the model, the refresh and spinner views and the bindings, and
 * only then runs the brands command. Each change of the brands reselects the current brand, or row
 * 0, and selecting a brand either shows its cached goods or fetches them with the goods command.
 * Only one goods fetch runs at a time: a request made during one sets m_fetchWhenDone, and
 * goodsFetchEnded retries once it has ended. A brand whose goods come back empty, or whose last
 * goods is removed through the collect-status notification, is deleted from the list.
 */
#include "catalogue/QVFavoritesGoodsesController.h"

#include "catalogue/QVFavoritesLeftTableCell.h"
#include "catalogue/QVFavoritesRightTableCell.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Properties.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/NavigationController.h"
#include "ui/ProgressSpinner.h"
#include "ui/QVHelper.h"
#include "ui/QVMainRouter.h"
#include "ui/Toast.h"
#include "ui/UIColor+TRBK.h"

#include <algorithm>

CM_DEFINE_CLASS(QVFavoritesGoodsesController)

std::shared_ptr<QVFavoritesGoodsesController> QVFavoritesGoodsesController::create()
{
    return std::shared_ptr<QVFavoritesGoodsesController>(new QVFavoritesGoodsesController);
}

QVFavoritesGoodsesController::~QVFavoritesGoodsesController()
{
    m_bindings->dispose();
    // Removes the block observer that bindUI registered; the token is only set once bindUI has
    // run.
    if (m_collectObserver)
        fnd::NotificationCenter::defaultCenter().removeObserver(m_collectObserver);
}

void QVFavoritesGoodsesController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    setTitle(Title);
    for (auto& table : { leftTableView(), rightTableView() }) {
        if (table)
            table->setTableFooterView(ui::View::create());
    }
    // Must exist before bindViewModel, which binds it to the brands command and calls it without a
    // null check.
    m_leftRefreshCtl = ui::RefreshControl::create({ 0, 0, 20, 20 });
    m_leftRefreshCtl->setTintColor(C4());
    // A model injected before loading is kept; otherwise a default one is made.
    if (!viewModel())
        setViewModel(QVFavoritesGoodsesViewModel::create());
    initRefreshView();
    initProgressView();
    QVHelper::createEmptyView(emptyView(), "FavoriteEmpty", EmptyTitle);
    std::weak_ptr<QVFavoritesGoodsesController> weak = std::static_pointer_cast<QVFavoritesGoodsesController>(sharedController());
    if (auto reload = QVHelper::createReloadViewOnSuperView(reloadView(), "signal", ReloadTitle)) {
        reload->addTarget(weak, [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->onReloadAction();
        }, ui::ControlEventTouchUpInside);
    }
    bindUI();
    bindViewModel();
    // Runs after bindViewModel, so the executing, value and error subscriptions all see this first
    // fetch.
    viewModel()->fetchBrandsCMD()->execute(fnd::Value());
}

void QVFavoritesGoodsesController::viewWillAppear(bool animated)
{
    QVBaseViewController::viewWillAppear(animated);
    // m_isAppearView gates collectStatusChanged, so collect changes posted while this screen is
    // covered, for example by a pushed detail screen, are ignored.
    m_isAppearView = true;
}

void QVFavoritesGoodsesController::viewWillDisappear(bool animated)
{
    QVBaseViewController::viewWillDisappear(animated);
    m_isAppearView = false;
}

void QVFavoritesGoodsesController::initRefreshView()
{
    auto table = rightTableView();
    if (!table)
        return;
    std::weak_ptr<QVFavoritesGoodsesController> weak = std::static_pointer_cast<QVFavoritesGoodsesController>(sharedController());
    // A pull-down fetches the current brand again; with no brand it just ends the refresh at once.
    auto refresh = QVHelper::createBuleCarRefreshView(table, table->bounds().width(), [weak](const std::shared_ptr<QVRefreshView>& refresh) {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_currentBrand && !self->m_currentBrand->empty())
            self->fetchGoods(*self->m_currentBrand);
        else if (refresh)
            refresh->endRefreshing();
    });
    refresh->setBackgroundColor(view()->backgroundColor());
    m_rightRefreshView = refresh;
}

void QVFavoritesGoodsesController::initProgressView()
{
    m_progressView = addSpinnerFillingBox(progressContainer(), C7());
}

void QVFavoritesGoodsesController::bindUI()
{
    std::weak_ptr<QVFavoritesGoodsesController> weak = std::static_pointer_cast<QVFavoritesGoodsesController>(sharedController());
    // The observer closure holds the controller weakly; the returned token is kept for removal in
    // the destructor.
    m_collectObserver = fnd::NotificationCenter::defaultCenter().addObserverForName(kGoodsCollectStatusChange, {},
        [weak](const fnd::Notification& notification) {
            if (auto self = weak.lock())
                self->collectStatusChanged(notification);
        });

    auto empty = emptyView();
    auto reload = reloadView();
    if (!empty || !reload)
        return;
    std::weak_ptr<ui::TableView> weakTable = rightTableView();
    // The goods table is hidden whenever the empty or the reload view is visible. For example,
    // empty hidden and reload shown maps to !(true && false) = true, which hides the table.
    m_bindings->add(rx::combineLatest(empty->rx_hidden().distinctUntilChanged(), reload->rx_hidden().distinctUntilChanged())
            .map([](const std::tuple<bool, bool>& hidden) { return !(std::get<0>(hidden) && std::get<1>(hidden)); })
            .distinctUntilChanged()
            .subscribeNext([weakTable](bool covered) {
                if (auto table = weakTable.lock())
                    table->setHidden(covered);
            }));
}

void QVFavoritesGoodsesController::bindViewModel()
{
    QVBaseViewController::bindViewModel();
    auto model = viewModel();
    if (!model)
        return;
    std::weak_ptr<QVFavoritesGoodsesController> weak = std::static_pointer_cast<QVFavoritesGoodsesController>(sharedController());
    auto brandsCommand = model->fetchBrandsCMD();
    m_leftRefreshCtl->setCommand(brandsCommand);

    m_bindings->add(model->brandsSignal().subscribeNext([weak](const QVFavoritesGoodsesViewModel::Brands&) {
        if (auto self = weak.lock())
            self->brandsChanged();
    }));
    // Each start of a brands fetch clears both cover views and starts the spinner.
    m_bindings->add(brandsCommand->executing().subscribeNext([weak](bool executing) {
        auto self = weak.lock();
        if (!self || !executing)
            return;
        if (auto empty = self->emptyView())
            empty->setHidden(true);
        if (auto reload = self->reloadView())
            reload->setHidden(true);
        if (self->m_progressView)
            self->m_progressView->startAnimating();
    }));
    // concat delivers each execution's values in order. The empty view is hidden first and then
    // animated in when no brands came back.
    m_bindings->add(brandsCommand->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_progressView)
            self->m_progressView->stopAnimating();
        self->m_leftRefreshCtl->endRefreshing();
        if (auto reload = self->reloadView())
            reload->setHidden(true);
        if (auto empty = self->emptyView()) {
            empty->setHidden(true);
            if (self->brandList().empty())
                QVHelper::animateShowingView(empty);
        }
    }));
    m_bindings->add(brandsCommand->errors().subscribeNext([weak](const fnd::Error& error) {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_progressView)
            self->m_progressView->stopAnimating();
        if (auto empty = self->emptyView())
            empty->setHidden(true);
        if (auto reload = self->reloadView())
            QVHelper::animateShowingView(reload);
        self->m_leftRefreshCtl->endRefreshing();
        kit::BannerMessage::showNotification(FailureTitle, error.localizedDescription(), kit::BannerMessage::Type::Error);
    }));

    auto goodsCommand = model->fetchGoodsCMD();
    // goodsFetchEnded checks isExecuting again, so a fetch started before the posted block runs
    // leaves m_loadingBrand and m_fetchWhenDone to that fetch's own end.
    m_bindings->add(goodsCommand->executing().subscribeNext([weak](bool executing) {
        auto self = weak.lock();
        if (!self)
            return;
        if (executing) {
            kit::ProgressHUD::showHUDAddedTo(self->view(), true);
            return;
        }
        // The brand chosen while a fetch ran is fetched as soon as it has ended.
        dispatch::RunLoop::main().post([weak] {
            if (auto self = weak.lock())
                self->goodsFetchEnded();
        });
    }));
    m_bindings->add(goodsCommand->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        if (auto self = weak.lock())
            self->goodsArrived();
    }));
    m_bindings->add(goodsCommand->errors().subscribeNext([weak](const fnd::Error& error) {
        auto self = weak.lock();
        if (!self)
            return;
        kit::ProgressHUD::hideAllHUDsForView(self->view(), true);
        if (auto refresh = self->rightRefreshView())
            refresh->endRefreshing();
        kit::BannerMessage::showNotificationInView(self->view(), error.localizedDescription(), std::nullopt, kit::BannerMessage::Type::Error);
    }));
}

void QVFavoritesGoodsesController::onReloadAction()
{
    if (auto model = viewModel())
        model->fetchBrandsCMD()->execute(fnd::Value());
}

// Returns a copy, which is empty when there is no model or no brands yet.
std::vector<std::string> QVFavoritesGoodsesController::brandList() const
{
    auto model = viewModel();
    if (!model)
        return {};
    return model->brands().value_or(std::vector<std::string> {});
}

// Gives the first matching position, so with duplicate names the earlier row wins.
std::optional<std::int64_t> QVFavoritesGoodsesController::indexAtBrandList(const std::string& brand) const
{
    auto brands = brandList();
    auto found = std::find(brands.begin(), brands.end(), brand);
    if (found == brands.end())
        return std::nullopt;
    return static_cast<std::int64_t>(found - brands.begin());
}

void QVFavoritesGoodsesController::brandsChanged()
{
    // removeBand sets this flag around its own setBrands because it deletes the row with an
    // animation and picks the next brand itself; reloading and reselecting here would undo that.
    if (m_removingBrand)
        return;
    auto left = leftTableView();
    if (left)
        left->reloadData();
    auto brands = brandList();
    // An empty list drops the selection entirely.
    if (brands.empty()) {
        m_currentBrand.reset();
        m_currentIndex = 0;
        return;
    }
    // The current brand keeps its place without reloading its goods. For example, brands [A,B,C]
    // becoming [X,A,B,C] moves the current brand B from index 1 to index 2.
    if (m_currentBrand) {
        if (auto index = indexAtBrandList(*m_currentBrand)) {
            m_currentIndex = *index;
            if (left)
                left->selectRowAtIndexPath(ui::IndexPath::forRow(*index, 0), true, ui::TableViewScrollPosition::Top);
            return;
        }
    }
    // The chosen brand vanished, or none was chosen, so the first row and its goods are selected.
    selectBrandRow(0);
}

void QVFavoritesGoodsesController::selectBrandRow(std::int64_t row, double delay)
{
    m_currentIndex = row;
    auto brands = brandList();
    // For an out-of-range row such as -1, the brand is cleared and loadGoodsesDelay returns early,
    // so the right table keeps the goods it showed before.
    if (row >= 0 && static_cast<std::uint64_t>(row) < brands.size()) {
        m_currentBrand = brands[static_cast<std::size_t>(row)];
        if (auto left = leftTableView())
            left->selectRowAtIndexPath(ui::IndexPath::forRow(row, 0), true, ui::TableViewScrollPosition::Top);
    } else {
        m_currentBrand.reset();
    }
    loadGoodsesDelay(delay);
}

void QVFavoritesGoodsesController::loadGoodsesDelay(double delay)
{
    auto model = viewModel();
    if (!model || !m_currentBrand || m_currentBrand->empty())
        return;
    auto& cache = model->goodsList();
    // A cache hit shares the cached array instead of copying it, so removals made through the
    // cache in collectStatusChanged also apply to m_goodses.
    if (auto found = cache.find(*m_currentBrand); found != cache.end() && found->second) {
        m_goodses = found->second;
        if (auto right = rightTableView()) {
            right->reloadData();
            if (!m_goodses->empty())
                right->selectRowAtIndexPath(ui::IndexPath::forRow(0, 0), true, ui::TableViewScrollPosition::Top);
        }
        return;
    }
    // With zero or negative delay the load starts now; otherwise it runs after the delay.
    if (delay <= 0) {
        startGoodsLoad();
        return;
    }
    std::weak_ptr<QVFavoritesGoodsesController> weak = std::static_pointer_cast<QVFavoritesGoodsesController>(sharedController());
    // The brand chosen by then is loaded; goods that arrived meanwhile are shown, not fetched again.
    dispatch::RunLoop::main().postAfter(delay, [weak] {
        if (auto self = weak.lock())
            self->loadGoodsesDelay(0);
    });
}

void QVFavoritesGoodsesController::startGoodsLoad()
{
    auto model = viewModel();
    if (!model)
        return;
    // While a fetch is running only the request is recorded; goodsFetchEnded fetches the current
    // brand once that fetch is over.
    if (model->fetchGoodsCMD()->isExecuting()) {
        m_fetchWhenDone = true;
        return;
    }
    if (auto refresh = rightRefreshView())
        refresh->beginRefreshing();
    // From rest the pull-down view runs its handler, which fetches. While it is still open or
    // closing after the last fetch it starts nothing: the goods are fetched without it.
    if (!model->fetchGoodsCMD()->isExecuting() && m_currentBrand && !m_currentBrand->empty())
        fetchGoods(*m_currentBrand);
}

void QVFavoritesGoodsesController::fetchGoods(const std::string& brand)
{
    auto model = viewModel();
    if (!model)
        return;
    auto command = model->fetchGoodsCMD();
    if (command->isExecuting()) {
        m_fetchWhenDone = true;
        return;
    }
    // Records which brand this request is for, so goodsArrived files the reply under that brand
    // even if the user has moved on.
    m_loadingBrand = brand;
    command->execute(brand);
}

void QVFavoritesGoodsesController::goodsArrived()
{
    auto model = viewModel();
    if (!model)
        return;
    // Keeps this controller alive until the method returns, even if the work it triggers drops the
    // last other owner.
    auto keepAlive = sharedController();
    kit::ProgressHUD::hideAllHUDsForView(view(), true);
    if (auto refresh = rightRefreshView())
        refresh->endRefreshing();
    // The reply belongs to the brand it was asked for, which the user may have left meanwhile.
    auto brand = m_loadingBrand ? m_loadingBrand : m_currentBrand;
    if (!brand)
        return;
    auto& cache = model->goodsList();
    auto found = cache.find(*brand);
    // A missing or null cache entry counts as an empty array, so that brand is removed below.
    auto goods = found != cache.end() && found->second ? found->second : std::make_shared<QVFavoritesGoodsesViewModel::GoodsArray>();
    // The table is reloaded only when the reply is for the brand on screen; otherwise the reply
    // only fills the cache.
    if (brand == m_currentBrand) {
        m_goodses = goods;
        if (auto right = rightTableView()) {
            right->reloadData();
            if (!goods->empty())
                right->selectRowAtIndexPath(ui::IndexPath::forRow(0, 0), true, ui::TableViewScrollPosition::Top);
        }
    }
    // An empty brand is removed after EmptyBrandDelay, so the empty goods list stays visible for
    // that long first.
    if (goods->empty())
        removeBand(*brand, EmptyBrandDelay);
}

void QVFavoritesGoodsesController::goodsFetchEnded()
{
    auto model = viewModel();
    // A newer fetch is still running, so its own end will handle the state.
    if (!model || model->fetchGoodsCMD()->isExecuting())
        return;
    m_loadingBrand.reset();
    if (!m_fetchWhenDone)
        return;
    m_fetchWhenDone = false;
    // A brand that is already cached is not fetched again.
    if (!m_currentBrand || m_currentBrand->empty() || model->goodsList().contains(*m_currentBrand))
        return;
    fetchGoods(*m_currentBrand);
}

void QVFavoritesGoodsesController::removeBand(const std::string& brand, double delay)
{
    auto model = viewModel();
    auto index = indexAtBrandList(brand);
    // A brand that is not in the list is ignored.
    if (!model || !index)
        return;
    auto keepAlive = sharedController();
    model->goodsList().erase(brand);
    auto brands = brandList();
    brands.erase(brands.begin() + *index);
    bool none = brands.empty();
    m_removingBrand = true;
    model->setBrands(std::move(brands));
    m_removingBrand = false;
    if (auto left = leftTableView())
        left->deleteRowsAtIndexPaths({ ui::IndexPath::forRow(*index, 0) }, ui::TableViewRowAnimation::Left);
    // Rows at or before the current one shift the selection up. With brands [A,B,C] and current
    // index 2, removing A reselects C at row 1; removing the current row 0 gives -1, which is
    // clamped to 0. Removing a row after the current one leaves the selection alone.
    if (*index <= m_currentIndex) {
        m_currentIndex -= 1;
        selectBrandRow(std::max<std::int64_t>(m_currentIndex, 0), delay);
    }
    // none was computed before setBrands, from the shortened copy.
    if (none) {
        if (auto empty = emptyView())
            QVHelper::animateShowingView(empty);
    }
}

void QVFavoritesGoodsesController::collectStatusChanged(const fnd::Notification& notification)
{
    // Hidden screens ignore every post, errors included.
    if (!m_isAppearView)
        return;
    const fnd::Value& info = notification.userInfo;
    if (!info.isDictionary())
        return;
    // A post carrying an error only toasts its description.
    if (info.contains("error")) {
        if (auto error = info["error"].asError())
            Toast::error(error->localizedDescription());
        return;
    }
    // Only a complete post counts; anything else shows and removes nothing.
    auto status = goodsCollectStatusOf(info);
    auto brand = info["brand"].asString();
    const fnd::Value& timeout = info["isActTimeout"];
    const fnd::Value& invalid = info["isGoodInvalid"];
    if (!status || !brand || !timeout.isNumber() || !invalid.isNumber())
        return;
    auto keepAlive = sharedController();
    // Every complete post shows a toast, but only an uncollect of goods that is timed out or
    // invalid removes anything.
    Toast::show(status->isCollected ? AddedText : RemovedText);
    if (status->isCollected || !(timeout.boolValue() || invalid.boolValue()))
        return;
    auto model = viewModel();
    if (!model)
        return;
    auto& cache = model->goodsList();
    auto found = cache.find(*brand);
    std::shared_ptr<QVFavoritesGoodsesViewModel::GoodsArray> goods = found != cache.end() ? found->second : nullptr;
    if (goods) {
        auto match = std::find_if(goods->begin(), goods->end(), [&](const std::shared_ptr<QVProductInfoViewModel>& item) {
            // Goods are matched by both goods id and activity id.
            return item && item->goodsId() == status->goodsId && item->activityId() == status->activityId;
        });
        if (match != goods->end()) {
            auto row = static_cast<std::ptrdiff_t>(match - goods->begin());
            goods->erase(match);
            // The row is deleted from the table only when that array is the one on screen.
            if (goods == m_goodses) {
                if (auto right = rightTableView())
                    right->deleteRowsAtIndexPaths({ ui::IndexPath::forRow(row, 0) }, ui::TableViewRowAnimation::Right);
            }
        }
    }
    // When the brand has no cached goods, or its last goods was just removed, the brand itself is
    // deleted with the default delay.
    if (!goods || goods->empty())
        removeBand(*brand);
}

std::ptrdiff_t QVFavoritesGoodsesController::numberOfRowsInSection(ui::TableView& table, std::ptrdiff_t)
{
    // The left table counts brands; any other table counts the goods on screen.
    if (&table == leftTableView().get())
        return static_cast<std::ptrdiff_t>(brandList().size());
    return m_goodses ? static_cast<std::ptrdiff_t>(m_goodses->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> QVFavoritesGoodsesController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    if (&table == leftTableView().get()) {
        auto cell = table.dequeueReusableCellWithIdentifier(QVFavoritesLeftTableCell::ReuseIdentifier, indexPath);
        auto brands = brandList();
        // Rows outside the brand list get an untitled cell.
        if (auto row = std::dynamic_pointer_cast<QVFavoritesLeftTableCell>(cell);
            row && indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < brands.size())
            row->setTitle(brands[static_cast<std::size_t>(indexPath.row)]);
        return cell;
    }
    auto cell = table.dequeueReusableCellWithIdentifier(QVFavoritesRightTableCell::ReuseIdentifier, indexPath);
    if (auto row = std::dynamic_pointer_cast<QVFavoritesRightTableCell>(cell);
        row && m_goodses && indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < m_goodses->size())
        row->bindViewModel((*m_goodses)[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

void QVFavoritesGoodsesController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    // Keeps this controller alive until the method returns, even if the work it triggers drops the
    // last other owner.
    auto keepAlive = sharedController();
    if (&table == leftTableView().get()) {
        selectBrandRow(indexPath.row);
        return;
    }
    table.deselectRowAtIndexPath(indexPath, true);
    if (!m_goodses || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= m_goodses->size())
        return;
    auto goods = (*m_goodses)[static_cast<std::size_t>(indexPath.row)];
    // Timed-out or invalid goods stay in the list but do not open a detail screen.
    if (!goods || goods->isGoodInvalid() || goods->isActTimeout())
        return;
    auto detail = QVMainRouter::initVCWithIdentifier("QVProductInfoController", "Product");
    auto navigation = navigationController();
    if (!detail || !navigation)
        return;
    // The goods and activity ids are passed to the detail controller by key before it is pushed.
    fnd::setValueForKey(*detail, "goodId", fnd::Value(goods->goodsId()));
    fnd::setValueForKey(*detail, "activityId", fnd::Value(goods->activityId()));
    navigation->pushViewController(detail, true);
}
