/*
 * Runs the promotion home screen: a table of activity cards under a banner header, with a search
 * strip above it whose colour deepens as the list scrolls. loadSceneView builds the views and
 * hands them to the screen's outlets. viewDidLoad then wires them, creates a view model if none
 * was set, and subscribes to it: pull-down refresh runs the fetch command, activity results reload
 * the table and switch between the empty and reload notices, and each banner result becomes the
 * header's list. Card covers load lazily, and while a flicked list decelerates, rows outside its
 * resting area use only cached images. A minute timer rechecks the visible cards' remaining time,
 * and taps on banners, rows or search push screens on the navigation controller.
 */
#include "home/QVPromoteHomeController.h"

#include "account/QVSupplierListViewModel.h"
#include "account/QVUserViewModel.h"
#include "catalogue/QVSearchHistoryController.h"
#include "catalogue/QVSearchTextTrimming.h"
#include "catalogue/QVSearchViewModel.h"
#include "core/QVGlobalData.h"
#include "home/QVPromoteTableCell.h"

#include "platform/foundation/StringUtils.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/WebImage.h"
#include "platform/rx/Interval.h"
#include "platform/rx/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "ui/QVHelper.h"
#include "ui/QVMainRouter.h"
#include "ui/ReloadTriggers.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UINavigationBar+Appearance.h"

#include <algorithm>
#include <cctype>

CM_DEFINE_CLASS(QVPromoteHomeController)

namespace {

// Height of the search strip that overlays the top of the table.
constexpr double SearchStripHeight = 64;
// Scroll distance over which the strip's background reaches its strongest colour: at y = 70 the
// alpha is 70 / 140 * 0.9 = 0.45, and from y = 140 on it stays at 0.9.
constexpr double SearchFadeDistance = 140;
constexpr double SearchMaxAlpha = 0.9;

// Splits on every separator and keeps empty parts: "a//b" gives "a", "", "b"; a trailing separator
// adds a final empty part; empty text gives one empty part, so the result is never empty.
std::vector<std::string> split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        auto at = text.find(separator, start);
        // A length of npos takes the rest of the text, so the last part needs no special case.
        parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            break;
        start = at + 1;
    }
    return parts;
}

}

// Uses new because the constructor is protected, which make_shared cannot reach.
std::shared_ptr<QVPromoteHomeController> QVPromoteHomeController::create()
{
    return std::shared_ptr<QVPromoteHomeController>(new QVPromoteHomeController);
}

QVPromoteHomeController::~QVPromoteHomeController()
{
    // Ends every subscription first, so no timer, refresh or signal closure runs into a screen
    // that is being destroyed.
    m_bindings->dispose();
    if (m_searchBar)
        m_searchBar->setDelegate({});
}

std::shared_ptr<QVPromoteHomeController> QVPromoteHomeController::self()
{
    // The strong pointer that every weak capture and delegate registration in this file starts
    // from; the cast does not check the type.
    return std::static_pointer_cast<QVPromoteHomeController>(sharedController());
}

std::shared_ptr<QVPromoteHomeViewModel> QVPromoteHomeController::viewModel() const
{
    // Yields null when the base holds a model of another type; viewDidLoad creates one only when
    // this returns null.
    return std::dynamic_pointer_cast<QVPromoteHomeViewModel>(QVBaseViewController::viewModel());
}

void QVPromoteHomeController::loadSceneView(ui::ViewController& controller, ui::View& view)
{
    // Does nothing for any other controller, because the outlets below exist only on this class.
    auto* screen = dynamic_cast<QVPromoteHomeController*>(&controller);
    if (!screen)
        return;
    auto bounds = view.bounds();
    view.setBackgroundColor(C1());

    auto table = ui::TableView::create(bounds, ui::TableViewStyle::Grouped);
    table->setBackgroundColor(C1());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // The storyboard's prototype cell.
    table->registerClassForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVPromoteTableCell::create(identifier); },
        CellIdentifier);
    view.addSubview(table);
    // The maker closure fills these, and they are stored afterwards so viewDidLoad can reset their
    // constants.
    std::shared_ptr<ui::Constraint> tableTop, tableBottom;
    table->makeConstraints([&](ui::ConstraintMaker& m) {
        tableTop = m.top.equalToSuperview().constraint();
        tableBottom = m.bottom.equalToSuperview().constraint();
        m.left.equalToSuperview();
        m.right.equalToSuperview();
    });

    auto emptyView = ui::View::create(bounds);
    emptyView->setBackgroundColor(C1());
    emptyView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    emptyView->setHidden(true);
    view.addSubview(emptyView);
    auto reloadView = ui::View::create(bounds);
    reloadView->setBackgroundColor(C1());
    reloadView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    reloadView->setHidden(true);
    view.addSubview(reloadView);

    // The strip starts with a fully transparent background; searchOffsetChanged later sets only
    // the alpha of C7.
    auto search = ui::View::create({ 0, 0, bounds.width(), SearchStripHeight });
    search->setBackgroundColor(C7().withAlpha(0));
    view.addSubview(search);
    std::shared_ptr<ui::Constraint> searchTop;
    search->makeConstraints([&](ui::ConstraintMaker& m) {
        searchTop = m.top.equalToSuperview().constraint();
        m.left.equalToSuperview();
        m.right.equalToSuperview();
        m.height.equalTo(SearchStripHeight);
    });
    // The field ends 48 points before the right edge to leave room for the 44-point message button
    // at width - 46; at a width of 375 the field spans 12 to 327 and the button 329 to 373.
    auto field = ui::TextField::create({ 12, 27, bounds.width() - 12 - 48, 30 });
    field->setBackgroundColor(gfx::Color::white().withAlpha(0.92));
    field->layer()->setCornerRadius(15);
    field->setPlaceholder(std::string("搜索商品、条码"));
    field->setFont(gfx::Font::systemFontOfSize(14));
    field->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    search->addSubview(field);
    auto message = ui::Button::create(ui::ButtonType::Custom, { bounds.width() - 46, 20, 44, 44 });
    message->setImage(gfx::Image::named("msgIcon"));
    message->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    search->addSubview(message);
    // The button closure captures only a weak pointer, so the button cannot keep the screen alive.
    std::weak_ptr<QVPromoteHomeController> weak = screen->self();
    message->addTarget(weak, [weak](ui::Control&) {
        if (auto self = weak.lock())
            self->onMsgAction();
    }, ui::ControlEventTouchUpInside);

    // The views are kept weakly, so the view hierarchy owns them; the constraints are kept
    // strongly.
    screen->setTableView(table);
    screen->setTableTopCons(tableTop);
    screen->setTableBottomCons(tableBottom);
    screen->setEmptyView(emptyView);
    screen->setReloadView(reloadView);
    screen->setSearchView(search);
    screen->setSearchTopCons(searchTop);
    screen->setSearchTF(field);
    screen->setMsgBtn(message);
}

const std::shared_ptr<QVPromoteHeadBannerView::List>& QVPromoteHomeController::defaultBannerList()
{
    // Built once and then returned as the same list object, so repeated header setups see an
    // unchanged list and keep the current page.
    if (!m_defaultBannerList) {
        auto banner = QVPromoteBannerViewModel::create();
        banner->setLocalImageName(std::string("BannerBG"));
        m_defaultBannerList = std::make_shared<QVPromoteHeadBannerView::List>(QVPromoteHeadBannerView::List { banner });
    }
    return m_defaultBannerList;
}

const std::shared_ptr<QVPromoteHeadBannerView::List>& QVPromoteHomeController::currentBannerList()
{
    // Falls back to the single local banner both before any banners arrive and when the arrived
    // list is empty.
    if (m_bannerList && !m_bannerList->empty())
        return m_bannerList;
    return defaultBannerList();
}

void QVPromoteHomeController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
    if (m_searchTopCons)
        m_searchTopCons->setConstant(0);

    auto table = tableView();
    if (table) {
        // The header is created from the nib of the same name when the nib's first object is a
        // banner view; otherwise it is made in code. In both cases it gets the requested reuse
        // identifier.
        table->registerClassForHeaderFooterViewReuseIdentifier(
            [](const std::string& identifier) -> std::shared_ptr<ui::TableViewHeaderFooterView> {
                auto nib = ui::Nib::nibWithName(HeaderIdentifier);
                auto objects = nib ? nib->instantiateWithOwner() : std::vector<std::shared_ptr<fnd::Object>> {};
                auto header = objects.empty() ? nullptr : std::dynamic_pointer_cast<QVPromoteHeadBannerView>(objects.front());
                if (!header)
                    header = QVPromoteHeadBannerView::create();
                header->setReuseIdentifier(identifier);
                return header;
            },
            HeaderIdentifier);
    }
    if (auto empty = emptyView())
        QVHelper::createEmptyView(empty, "blueCar", "该区域还没有活动哦~");
    std::weak_ptr<QVPromoteHomeController> weak = self();
    if (auto reload = reloadView()) {
        auto button = QVHelper::createReloadViewOnSuperView(reload, "Failure", "请求异常，重新加载试试吧!");
        if (button) {
            button->addTarget(weak, [weak](ui::Control&) {
                if (auto self = weak.lock())
                    self->onReloadAction();
            }, ui::ControlEventTouchUpInside);
        }
    }
    // Making the screen the field's delegate lets shouldBeginEditing turn a tap into opening the
    // search history.
    if (auto field = searchTF()) {
        field->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self()));
        auto icon = ui::ImageView::create(gfx::Image::named("SearchIcon"));
        icon->setContentMode(ui::ContentMode::Center);
        icon->setFrame({ 0, 0, 30, 30 });
        field->setLeftView(icon);
        field->setLeftViewMode(ui::TextFieldViewMode::Always);
    }
    // The refresh view must exist before bindViewModel, whose handlers end its refreshing.
    initRefreshView();
    if (m_tableTopCons)
        m_tableTopCons->setConstant(0);
    if (m_tableBottomCons)
        m_tableBottomCons->setConstant(0);
    // Forces the row height to be recomputed from the current width on first use.
    m_cellHeight = -1;
    // A view model set before loading is kept; one is created only when none is set.
    if (!viewModel())
        setViewModel(QVPromoteHomeViewModel::create());
    if (table) {
        // Set only once a view model exists, because every data source method reads it.
        table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self()));
        table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self()));
    }
    // bindUI and bindViewModel come before the timer, and bindViewModel needs the view model
    // ensured above.
    bindUI();
    bindViewModel();
    startRefreshActExpiresScheduler();
}

void QVPromoteHomeController::initRefreshView()
{
    auto table = tableView();
    if (!table)
        return;
    std::weak_ptr<QVPromoteHomeController> weak = self();
    // Each pull-down runs the fetch command; the weak capture keeps the refresh view from holding
    // the screen.
    auto refresh = QVHelper::createBuleCarRefreshView(table, view()->bounds().width(), [weak](const std::shared_ptr<QVRefreshView>&) {
        if (auto self = weak.lock(); self && self->viewModel())
            self->viewModel()->fetchActivitiesCommand()->execute(fnd::Value());
    });
    if (refresh)
        refresh->setBackgroundColor(view()->backgroundColor());
    m_refreshView = refresh;
}

void QVPromoteHomeController::bindUI()
{
    std::weak_ptr<QVPromoteHomeController> weak = self();
    bindReloadTriggers(*m_bindings, weak);
    if (auto reload = reloadView()) {
        // Keeps the table hidden exactly while the reload notice is showing, and shown whenever it
        // is hidden.
        m_bindings->add(reload->rx_hidden().subscribeNext([weak](bool hidden) {
            if (auto self = weak.lock()) {
                if (auto table = self->tableView())
                    table->setHidden(!hidden);
            }
        }));
    }
    if (auto table = tableView()) {
        // Only the vertical offset matters; distinctUntilChanged drops repeated y values, such as
        // those from horizontal-only changes.
        m_bindings->add(table->rx_contentOffset()
                .map([](const gfx::Point& offset) { return offset.y; })
                .distinctUntilChanged()
                .subscribeNext([weak](double y) {
                    if (auto self = weak.lock())
                        self->searchOffsetChanged(y);
                }));
    }
}

void QVPromoteHomeController::searchOffsetChanged(double y)
{
    auto search = searchView();
    if (!search)
        return;
    double alpha = 0;
    // A negative y means the list is pulled down past its top.
    if (y < 0) {
        auto table = tableView();
        auto refresh = refreshView();
        // While the user drags or the list refreshes, the strip fades out and keeps its colour; it
        // fades back in on the next offset outside that case.
        if ((table && table->isDragging()) || (refresh && refresh->isRefreshing())) {
            if (search->alpha() > 0)
                ui::View::animate(SearchFadeDuration, [search] { search->setAlpha(0); });
            return;
        }
    } else {
        // The colour ramps with the scroll and is capped: y = 280 gives 1.8, which is limited to
        // 0.9.
        alpha = std::min(y / SearchFadeDistance * SearchMaxAlpha, SearchMaxAlpha);
    }
    // The strip's own alpha goes back to 1 here; the scroll depth is shown only through the
    // background colour's alpha.
    if (search->alpha() != 1)
        ui::View::animate(SearchFadeDuration, [search] { search->setAlpha(1); });
    search->setBackgroundColor(C7().withAlpha(alpha));
}

void QVPromoteHomeController::bindViewModel()
{
    QVBaseViewController::bindViewModel();
    auto model = viewModel();
    if (!model)
        return;
    std::weak_ptr<QVPromoteHomeController> weak = self();
    auto command = model->fetchActivitiesCommand();
    // Every value any execution of the fetch delivers stops the refresh spinner.
    m_bindings->add(command->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        if (auto self = weak.lock(); self && self->refreshView())
            self->refreshView()->endRefreshing();
    }));
    // A failed fetch shows the error as a banner, hides the empty notice and shows the reload
    // notice, which through bindUI hides the table.
    m_bindings->add(command->errors().subscribeNext([weak](const fnd::Error& error) {
        auto self = weak.lock();
        if (!self)
            return;
        kit::BannerMessage::showNotificationInView(self->view(), error.localizedDescription(), std::nullopt, kit::BannerMessage::Type::Error);
        if (auto refresh = self->refreshView())
            refresh->endRefreshing();
        if (auto empty = self->emptyView())
            empty->setHidden(true);
        QVHelper::animateShowingView(self->reloadView());
    }));
    // New activities reload the table and hide the reload notice, so the table shows again; the
    // empty notice appears only when there are no activities.
    m_bindings->add(model->promoteActivitiesSignal().subscribeNext([weak](const QVPromoteHomeViewModel::Activities& activities) {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto table = self->tableView())
            table->reloadData();
        if (auto reload = self->reloadView())
            reload->setHidden(true);
        if (activities.empty())
            QVHelper::animateShowingView(self->emptyView());
        else if (auto empty = self->emptyView())
            empty->setHidden(true);
    }));
    m_bindings->add(model->bannerListSignal().subscribeNext([weak](const QVPromoteHomeViewModel::Banners& banners) {
        auto self = weak.lock();
        if (!self)
            return;
        // A new list object is made for each value, so the header treats it as new and starts
        // again at its first page.
        self->m_bannerList = std::make_shared<QVPromoteHeadBannerView::List>(banners);
        if (auto table = self->tableView())
            table->reloadData();
    }));
    if (auto user = QVUserViewModel::registryUser()) {
        // A changed, nonzero store id reloads the activities through onReloadAction; a zero id and
        // repeated ids are ignored.
        m_bindings->add(user->storeIdSignal().distinctUntilChanged().subscribeNext([weak](std::int64_t storeId) {
            if (storeId == 0)
                return;
            if (auto self = weak.lock())
                self->onReloadAction();
        }));
    }
}

void QVPromoteHomeController::startRefreshActExpiresScheduler()
{
    std::weak_ptr<QVPromoteHomeController> weak = self();
    auto background = rx::Scheduler::scheduler(rx::Scheduler::Priority::Background, TimerLabel);
    // startWith fires one check at once, and the ticks come on a background scheduler but are
    // handled on the main thread because they touch cells.
    m_bindings->add(rx::interval(MinuteInterval, background)
            .startWith(fnd::Date())
            .deliverOn(rx::Scheduler::mainThreadScheduler())
            .subscribeNext([weak](const fnd::Date&) {
                // Ticks are skipped while the application is not active.
                if (ui::Application::sharedApplication()->applicationState() != ui::ApplicationState::Active)
                    return;
                if (auto self = weak.lock())
                    self->refreshActExpires();
            }));
}

void QVPromoteHomeController::refreshActExpires()
{
    // Does nothing while the screen is not on view; viewWillAppear sets the flag first and then
    // runs a check at once.
    if (!m_isAppearView)
        return;
    auto table = tableView();
    if (!table)
        return;
    // Only the visible cards are checked.
    for (auto& cell : table->visibleCells()) {
        if (auto card = std::dynamic_pointer_cast<QVPromoteTableCell>(cell))
            card->checkActExpires();
    }
}

void QVPromoteHomeController::viewWillAppear(bool animated)
{
    QVBaseViewController::viewWillAppear(animated);
    m_isAppearView = true;
    refreshActExpires();
    // Hides the navigation bar's bottom hairline; viewWillDisappear shows it again.
    if (auto navigation = navigationController())
        hideBottomHairline(navigation->navigationBar());
}

void QVPromoteHomeController::viewWillDisappear(bool animated)
{
    QVBaseViewController::viewWillDisappear(animated);
    m_isAppearView = false;
    if (auto navigation = navigationController())
        showBottomHairline(navigation->navigationBar());
}

void QVPromoteHomeController::onReloadAction()
{
    // Does nothing when the refresh view is gone.
    if (auto refresh = refreshView())
        refresh->beginRefreshing();
}

// The list.

std::ptrdiff_t QVPromoteHomeController::numberOfRowsInSection(ui::TableView&, std::ptrdiff_t)
{
    auto model = viewModel();
    // The table has a single section of one row per activity, and no rows before a view model
    // exists.
    return model ? std::ptrdiff_t(model->promoteActivities().size()) : 0;
}

std::shared_ptr<ui::TableViewCell> QVPromoteHomeController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto cell = table.dequeueReusableCellWithIdentifier(CellIdentifier, indexPath);
    auto card = std::dynamic_pointer_cast<QVPromoteTableCell>(cell);
    auto model = viewModel();
    if (!card || !model)
        return cell;
    auto activities = model->promoteActivities();
    // Rows outside the current activity list come back unfilled.
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= activities.size())
        return cell;
    const auto& activity = activities[std::size_t(indexPath.row)];
    // Whether the reused cell held a different activity before this row's activity was set.
    bool fresh = card->viewModel() != activity;
    card->setViewModel(activity);
    if (fresh && m_targetRect && !table.rectForRowAtIndexPath(indexPath).intersects(*m_targetRect)) {
        // The card starts loading its new cover at once; for a row the list only flies past,
        // that download is dropped again before it leaves (it starts on a later turn of the loop)
        // unless the image is already in memory.
        auto url = activity->cover().value_or("");
        auto& images = kit::WebImage::sharedManager();
        if (!images.imageFromMemoryCacheForKey(url))
            images.cancelCurrentImageLoad(card->contentImageView());
    }
    // setupCell then decides whether the cover loads now or only from the cache.
    setupCell(cell, indexPath);
    return cell;
}

void QVPromoteHomeController::setupCell(const std::shared_ptr<ui::TableViewCell>& cell, const ui::IndexPath& indexPath)
{
    auto card = std::dynamic_pointer_cast<QVPromoteTableCell>(cell);
    if (!card || !card->viewModel())
        return;
    auto imageView = card->contentImageView();
    if (!imageView)
        return;
    // A missing cover gives an empty URL.
    auto url = card->viewModel()->cover().value_or("");
    auto& images = kit::WebImage::sharedManager();
    // The view already shows or loads this URL, so nothing is restarted.
    if (images.imageURLForView(imageView) == url)
        return;
    auto placeholder = gfx::Image::named("PromotePlaceholder");
    // Set only between the end of a flick and the end of its deceleration.
    if (m_targetRect) {
        auto table = tableView();
        // A row outside the resting area gets its image only when it is in the memory cache;
        // otherwise it is left as it is, and it loads once the list stops.
        if (table && !table->rectForRowAtIndexPath(indexPath).intersects(*m_targetRect)) {
            if (images.imageFromMemoryCacheForKey(url))
                images.setImageWithURL(imageView, url, placeholder);
            return;
        }
    }
    images.setImageWithURL(imageView, url, placeholder);
}

void QVPromoteHomeController::loadImageForVisibleCells()
{
    auto table = tableView();
    if (!table)
        return;
    auto cells = table->visibleCells();
    auto paths = table->indexPathsForVisibleRows();
    // Pairs cells and index paths by position and stops at the shorter list.
    for (std::size_t i = 0; i < cells.size() && i < paths.size(); ++i)
        setupCell(cells[i], paths[i]);
}

std::optional<double> QVPromoteHomeController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    // A cover of 600 by 288 scaled to the width less 20 points, plus 67 points: a width of 375
    // gives 355 / 600 * 288 + 67 = 237.4. The value is cached until viewDidLoad resets it.
    if (m_cellHeight < 0)
        m_cellHeight = (view()->bounds().width() - 20) / 600 * 288 + 57 + 10;
    return m_cellHeight;
}

std::optional<double> QVPromoteHomeController::heightForHeaderInSection(ui::TableView&, std::ptrdiff_t)
{
    // The header is 35 / 64 of the width: 375 gives about 205.1.
    return view()->bounds().width() * 35 / 64;
}

// Each section ends with a 10-point gap that has no view.
std::optional<double> QVPromoteHomeController::heightForFooterInSection(ui::TableView&, std::ptrdiff_t) { return FooterHeight; }

std::shared_ptr<ui::View> QVPromoteHomeController::viewForHeaderInSection(ui::TableView& table, std::ptrdiff_t)
{
    auto header = std::dynamic_pointer_cast<QVPromoteHeadBannerView>(table.dequeueReusableHeaderFooterViewWithIdentifier(HeaderIdentifier));
    if (header)
        header->setupBannerData(currentBannerList(), std::weak_ptr<QVPromoteHeadBannerDelegate>(self()));
    return header;
}

std::shared_ptr<ui::View> QVPromoteHomeController::viewForFooterInSection(ui::TableView&, std::ptrdiff_t) { return nullptr; }

void QVPromoteHomeController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    // Deselects first, so the row is released even when no screen opens.
    table.deselectRowAtIndexPath(indexPath, true);
    auto model = viewModel();
    if (!model)
        return;
    auto activities = model->promoteActivities();
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= activities.size())
        return;
    // Opens the extended search screen for the tapped activity.
    auto search = QVSearchViewModel::initWithPromotionAct(activities[std::size_t(indexPath.row)]);
    push(QVBaseViewController::controllerWithViewModel(search, "Search", "QVExtendSearchController"));
}

void QVPromoteHomeController::scrollViewWillBeginDragging(ui::ScrollView&)
{
    // A new drag cancels any pending resting area, and the visible rows load at once.
    m_targetRect.reset();
    loadImageForVisibleCells();
}

void QVPromoteHomeController::scrollViewWillEndDragging(ui::ScrollView& scrollView, gfx::Point, gfx::Point& targetContentOffset)
{
    // The target offset plus the visible size is the area the list will show when it comes to
    // rest.
    m_targetRect = gfx::Rect(targetContentOffset, scrollView.frame().size);
}

void QVPromoteHomeController::scrollViewDidEndDecelerating(ui::ScrollView&)
{
    // With the list at rest, every visible row may now load its cover.
    m_targetRect.reset();
    loadImageForVisibleCells();
}

// Opening screens.

void QVPromoteHomeController::push(const std::shared_ptr<ui::ViewController>& controller)
{
    // A null controller or a missing navigation controller opens nothing.
    if (!controller)
        return;
    // Pushed screens hide the bottom bar.
    controller->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(controller, true);
}

void QVPromoteHomeController::didClickPageAtIndex(QVPromoteHeadBannerView&, std::int64_t, const std::shared_ptr<QVPromoteBannerViewModel>& item)
{
    if (!item)
        return;
    auto appPath = item->appPath().value_or("");
    // An app path takes priority; only an empty app path falls through to the web path.
    if (!appPath.empty()) {
        onJumpPageWithPath(appPath, item->bannerName().value_or(""));
        return;
    }
    // Nothing opens when the router returns no screen for the web path.
    if (auto web = QVMainRouter::webScreenForURL(item->webPath().value_or("")))
        push(web);
}

void QVPromoteHomeController::onJumpPageWithPath(const std::string& path, const std::string& title)
{
    std::string lower = path;
    // Lowercases the whole path, so the scheme and section names match in any letter case.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const std::string scheme = kQVAppPathScheme;
    // Paths that do not start with the scheme open nothing.
    if (lower.rfind(scheme, 0) != 0)
        return;
    // For the scheme followed by "coupon/42", parts are "coupon" and "42", so the coupon screen is
    // opened with actId parsed from "42".
    auto parts = split(std::string_view(lower).substr(scheme.size()), '/');
    // A path without a second part has no id, so nothing opens.
    if (parts.size() < 2)
        return;
    std::shared_ptr<ui::ViewController> controller;
    if (parts[0] == "coupon") {
        controller = QVMainRouter::initVCWithIdentifier("QVGetCouponController", "PromoteSales");
        if (controller)
            fnd::setValueForKey(*controller, "actId", fnd::Value(fnd::leadingInteger(parts[1])));
    } else if (parts[0] == "activity") {
        controller = QVMainRouter::initVCWithIdentifier("QVExtendSearchController", "Search");
        if (controller)
            fnd::setValueForKey(*controller, "activityId", fnd::Value(fnd::leadingInteger(parts[1])));
    }
    // Any section other than coupon or activity, or a screen the router cannot create, opens
    // nothing.
    if (!controller)
        return;
    controller->setTitle(title);
    push(controller);
}

// Search.

bool QVPromoteHomeController::shouldBeginEditing(ui::TextField&)
{
    // Always returns false, so the field never edits; a tap presents the search history instead,
    // and its handler runs the search.
    auto history = std::dynamic_pointer_cast<QVSearchHistoryController>(
        QVMainRouter::initVCWithIdentifier("QVSearchHistoryController", "PromoteSales"));
    if (!history)
        return false;
    std::weak_ptr<QVPromoteHomeController> weak = self();
    history->setSearchHandler([weak](const std::string& text) {
        if (auto self = weak.lock())
            self->onSearchAction(text);
    });
    // Presented without animation.
    presentViewController(history, false);
    return false;
}

void QVPromoteHomeController::onSearchAction(const std::string& text)
{
    // Text that is empty after trimming starts no search.
    auto query = trimmingSearchText(text);
    if (query.empty())
        return;
    // Each search is logged with analytics before the search screen opens.
    kit::Analytics::sharedInstance().logSearch(query);
    auto search = QVSearchViewModel::create();
    search->setSearchText(query);
    push(QVBaseViewController::controllerWithViewModel(search, "Search", "QVSearchController"));
}

void QVPromoteHomeController::initSearchBar()
{
    // Puts a minimal-style search bar in the navigation item's title, with the screen as its
    // delegate.
    m_searchBar = ui::SearchBar::create();
    m_searchBar->setPlaceholder(std::string("搜索商品、条码"));
    m_searchBar->sizeToFit();
    m_searchBar->setSearchBarStyle(ui::SearchBarStyle::Minimal);
    m_searchBar->setDelegate(std::weak_ptr<ui::SearchBarDelegate>(self()));
    navigationItem()->setTitleView(m_searchBar);
}

void QVPromoteHomeController::searchBarSearchButtonClicked(ui::SearchBar& bar)
{
    // Dismisses the keyboard before anything else.
    bar.resignFirstResponder();
    auto query = trimmingSearchText(bar.text());
    // Text that is empty after trimming is cleared from the bar and starts no search.
    if (query.empty()) {
        bar.setText(std::string());
        return;
    }
    onSearchAction(query);
}
