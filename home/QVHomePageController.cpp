/*
 * Runs the home screen: a table of rows from the home view model under a head banner, a search
 * strip that fades with scrolling, a message badge and a timer that re-checks activity expiry.
 * viewDidLoad registers the cell and header factories and builds the empty and reload views. It
 * then calls initBadge, initRefreshView, bindUI, bindViewModel and the expiry scheduler in that
 * order; the subscriptions go into m_bindings and capture the controller weakly. Pull-to-refresh
 * runs the list command, whose results rebuild the table and whose errors show the reload view.
 * Taps on banners, shortcuts and activity rows open app pages, web pages or search screens, each
 * pushed with the tab bar hidden.
 */
#include "home/QVHomePageController.h"

#include "account/QVUserViewModel.h"
#include "catalogue/QVSearchHistoryController.h"
#include "catalogue/QVSearchViewModel.h"
#include "core/QVGlobalData.h"
#include "home/QVHomePageActivityCell.h"
#include "home/QVHomePageCollectionCell.h"
#include "home/QVHomePageHeaderFooterBannerView.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/StringUtils.h"
#include "platform/gfx/Image.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/BannerMessage.h"
#include "platform/rx/Interval.h"
#include "platform/rx/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "ui/QVHelper.h"
#include "ui/QVMainRouter.h"
#include "ui/ReloadTriggers.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UINavigationBar+Appearance.h"

#include <algorithm>
#include <limits>

CM_DEFINE_CLASS(QVHomePageController)

namespace {

constexpr const char* ActivityCellIdentifier = "QVHomePageActivityCell";
constexpr const char* CollectionCellIdentifier = "QVHomePageCollectionCell";
// Rows of any type other than activity or shortcut, and row indexes past the list's end, use this
// plain cell.
constexpr const char* PlainCellIdentifier = "QVHomeTableCell";

// One source for the message model shared by the whole process; it is set through setMessageModel
// and stays empty until then.
std::function<std::shared_ptr<QVMsgViewModel>()>& messageModelSource()
{
    static std::function<std::shared_ptr<QVMsgViewModel>()> source;
    return source;
}

std::shared_ptr<QVMsgViewModel> messageModel()
{
    auto& source = messageModelSource();
    // With no source set there is no message model, so the badge binding and message checks are
    // skipped.
    return source ? source() : nullptr;
}

}

std::shared_ptr<QVHomePageController> QVHomePageController::create()
{
    return std::shared_ptr<QVHomePageController>(new QVHomePageController);
}

QVHomePageController::~QVHomePageController()
{
    // Ends every subscription the controller added; the expiry timer is disposed separately below.
    m_bindings->dispose();
    if (m_refreshScheduler)
        m_refreshScheduler->dispose();
}

// Replaces the shared source for every controller, including ones already bound.
void QVHomePageController::setMessageModel(std::function<std::shared_ptr<QVMsgViewModel>()> source)
{
    messageModelSource() = std::move(source);
}

std::shared_ptr<QVHomePageController> QVHomePageController::self()
{
    // The controller as a shared pointer of its own type, used for weak captures and for delegate
    // hookups.
    return std::static_pointer_cast<QVHomePageController>(sharedController());
}

void QVHomePageController::setSearchTF(const std::shared_ptr<ui::TextField>& field)
{
    m_searchTF = field;
    if (!field)
        return;
    // The controller becomes the field's delegate so that shouldBeginEditing can open the search
    // history screen in place of editing.
    field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self()));
    auto icon = ui::ImageView::create(gfx::Image::named("SearchIcon"));
    icon->setContentMode(ui::ContentMode::Center);
    // A 24 by 16 frame with centred content leaves padding around the search icon.
    icon->setFrame({ 0, 0, 24, 16 });
    field->setLeftView(icon);
    field->setLeftViewMode(ui::TextFieldViewMode::Always);
}

void QVHomePageController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
    navigationItem()->setBackBarButtonItem(ui::BarButtonItem::create(std::string()));

    // Zeroes whichever of the three layout constraints are connected and skips the null ones.
    for (auto& constraint : { m_homeTableTopSpace, m_homeTableBottomSpace, m_searchTopSpace }) {
        if (constraint)
            constraint->setConstant(0);
    }

    // The view model must exist before bindViewModel runs and before the table asks for rows.
    setViewModel(QVHomePageViewModel::create());

    auto weak = std::weak_ptr<QVHomePageController>(self());
    if (auto table = homeTableView()) {
        table->registerClassForHeaderFooterViewReuseIdentifier(
            [](const std::string& identifier) -> std::shared_ptr<ui::TableViewHeaderFooterView> {
                return QVHomePageHeaderFooterBannerView::create(identifier);
            },
            QVHomePageHeaderFooterBannerView::ReuseIdentifier);
        table->registerClassForCellReuseIdentifier(
            [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVHomePageActivityCell::create(identifier); },
            ActivityCellIdentifier);
        table->registerClassForCellReuseIdentifier(
            [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVHomePageCollectionCell::create(identifier); },
            CollectionCellIdentifier);
        table->registerClassForCellReuseIdentifier(
            [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> {
                auto cell = QVHomePageBaseCell::create(identifier);
                cell->contentView()->setBackgroundColor(gfx::Color(1, 0, 0));
                return cell;
            },
            PlainCellIdentifier);
        table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    }

    if (auto empty = emptyView())
        QVHelper::createEmptyView(empty, "blueCar", "该区域还没有活动哦~");
    if (auto reload = reloadView()) {
        auto button = QVHelper::createReloadViewOnSuperView(reload, "Failure", "请求异常，重新加载试试吧!");
        if (button) {
            // The handler locks the weak controller again, so a tap after the controller is gone
            // does nothing.
            button->addTarget(
                weak,
                [weak](ui::Control&) {
                    if (auto s = weak.lock())
                        s->onReloadAction();
                },
                ui::ControlEventTouchUpInside);
        }
    }

    // The order matters: bindUI uses the badge made here, bindViewModel ends the spinner of the
    // refresh view made here, and both need the view model set above.
    initBadge();
    initRefreshView();
    bindUI();
    bindViewModel();
    startRefreshActExpiresScheduler();
}

void QVHomePageController::initBadge()
{
    auto button = msgBtn();
    // With no button or no superview there is no badge, msgBadge stays null and the later badge
    // update skips it.
    auto holder = button ? button->superview() : nullptr;
    if (!holder)
        return;
    // Placed 24 points right of and 2 points below the button's origin, 10 points square.
    auto badge = MessageBadge::create({ button->frame().x() + 24, button->frame().y() + 2, 10, 10 });
    badge->setMaxCount(99);
    badge->setHaveBorder(true);
    // Hidden until the message model reports messages.
    badge->setHaveBadge(false);
    holder->addSubview(badge);
    std::weak_ptr<ui::Button> weakButton = button;
    std::weak_ptr<MessageBadge> weakBadge = badge;
    // The badge keeps its place beside the button when the button moves.
    m_bindings->add(button->rx_frame().subscribeNext([weakBadge](const gfx::Rect& frame) {
        if (auto b = weakBadge.lock())
            b->setFrame({ frame.x() + 24, frame.y() + 2, 10, 10 });
    }));
    m_msgBadge = badge;
}

void QVHomePageController::initRefreshView()
{
    auto table = homeTableView();
    if (!table)
        return;
    auto weak = std::weak_ptr<QVHomePageController>(self());
    // Pulling runs the home list command. A controller that is gone, or one without a model, does
    // nothing.
    auto refresh = QVHelper::createBuleCarRefreshView(table, view()->bounds().width(), [weak](const std::shared_ptr<QVRefreshView>&) {
        if (auto s = weak.lock(); s && s->viewModel())
            s->viewModel()->fetchHomeListCMD()->execute();
    });
    if (refresh)
        refresh->setBackgroundColor(view()->backgroundColor());
    m_refreshView = refresh;
}

void QVHomePageController::bindUI()
{
    auto weak = std::weak_ptr<QVHomePageController>(self());
    bindReloadTriggers(*m_bindings, weak);
    if (auto reload = reloadView()) {
        // The table shows only while the reload view is hidden, so the two are never shown
        // together.
        m_bindings->add(reload->rx_hidden().subscribeNext([weak](bool hidden) {
            if (auto s = weak.lock())
                if (auto table = s->homeTableView())
                    table->setHidden(!hidden);
        }));
    }
    if (auto table = homeTableView()) {
        // distinctUntilChanged skips repeated offsets, so the strip is updated only when the
        // scroll position moves.
        m_bindings->add(table->rx_contentOffset().distinctUntilChanged().subscribeNext([weak](gfx::Point offset) {
            if (auto s = weak.lock())
                s->updateSearchViewForOffset(offset.y);
        }));
    }
    if (auto msg = messageModel()) {
        m_bindings->add(msg->haveMsgSignal().subscribeNext([weak](bool haveMsg) {
            if (auto s = weak.lock())
                if (auto badge = s->msgBadge())
                    badge->setHaveBadge(haveMsg);
        }));
    }
}

void QVHomePageController::bindViewModel()
{
    QVBaseViewController::bindViewModel();
    // Without a model nothing is bound, so no list, error or badge updates arrive.
    auto model = viewModel();
    if (!model)
        return;
    auto weak = std::weak_ptr<QVHomePageController>(self());

    // Messages are checked each time global data reports that initialisation is complete.
    m_bindings->add(QVGlobalData::sharedObj()->isInitCompleteSignal().subscribeNext([weak](bool complete) {
        if (auto s = weak.lock(); s && complete)
            s->checkIfHaveMsg();
    }));

    auto command = model->fetchHomeListCMD();
    // Each value from any run of the command ends the refresh spinner.
    m_bindings->add(command->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        if (auto s = weak.lock())
            if (auto refresh = s->refreshView())
                refresh->endRefreshing();
    }));

    // Pushes new activity reminder counts onto the reminder shortcut when the list has one;
    // otherwise they are dropped.
    m_bindings->add(model->actBadgeCountSignal().subscribeNext([weak](std::uint32_t count) {
        if (auto s = weak.lock(); s && s->m_actRemindViewModel)
            s->m_actRemindViewModel->setBadgeCount(count);
    }));

    // On a failed fetch the error is shown, the spinner stops, and the reload view replaces the
    // empty view.
    m_bindings->add(command->errors().subscribeNext([weak](const fnd::Error& error) {
        auto s = weak.lock();
        if (!s)
            return;
        kit::BannerMessage::showNotificationInView(s->view(), error.localizedDescription(), std::nullopt, kit::BannerMessage::Type::Error);
        if (auto refresh = s->refreshView())
            refresh->endRefreshing();
        if (auto empty = s->emptyView())
            empty->setHidden(true);
        if (auto reload = s->reloadView())
            QVHelper::animateShowingView(reload);
    }));

    m_bindings->add(model->headBannerDataSignal().subscribeNext([weak](const std::shared_ptr<QVHomePageCellBannerViewModel>&) {
        if (auto s = weak.lock())
            if (auto table = s->homeTableView())
                table->reloadData();
    }));

    m_bindings->add(model->homePageListSignal().subscribeNext([weak](const QVHomePageViewModel::CellList& list) {
        if (auto s = weak.lock())
            s->homeListChanged(list);
    }));

    if (auto user = QVUserViewModel::registryUser()) {
        // A store id of 0 does nothing, and distinctUntilChanged keeps a repeat of the same id
        // from reloading again.
        m_bindings->add(user->storeIdSignal().distinctUntilChanged().subscribeNext([weak](std::int64_t storeId) {
            if (auto s = weak.lock(); s && storeId != 0)
                s->onReloadAction();
        }));
    }
}

void QVHomePageController::homeListChanged(const QVHomePageViewModel::CellList& list)
{
    auto model = viewModel();
    if (auto table = homeTableView())
        table->reloadData();
    // Reset first so that a list without the reminder shortcut leaves none. The first tile in any
    // shortcut grid whose app path is ActivityRemindPath wins.
    m_actRemindViewModel = nullptr;
    for (auto& cell : list) {
        auto grid = std::dynamic_pointer_cast<QVHomePageCellShortcutViewModel>(cell);
        if (!grid)
            continue;
        auto& tiles = grid->content();
        auto found = std::find_if(tiles.begin(), tiles.end(), [](const auto& tile) { return tile->appPath() == ActivityRemindPath; });
        if (found == tiles.end())
            continue;
        m_actRemindViewModel = *found;
        break;
    }
    // A found reminder tile gets the current count at once, then a fresh fetch is started.
    if (m_actRemindViewModel && model) {
        m_actRemindViewModel->setBadgeCount(model->actBadgeCount());
        model->fetchActRemindCMD()->execute();
    }
    // Any delivered list, even an empty one, hides the reload view; an empty list also shows the
    // empty view.
    if (auto reload = reloadView())
        reload->setHidden(true);
    if (auto empty = emptyView()) {
        if (list.empty())
            QVHelper::animateShowingView(empty);
        else
            empty->setHidden(true);
    }
}

void QVHomePageController::onReloadAction()
{
    // Does nothing when the refresh view was never made.
    if (auto refresh = refreshView())
        refresh->beginRefreshing();
}

void QVHomePageController::onSearchAction(const std::string& text)
{
    auto trimmed = fnd::trimmingWhitespaceAndNewlines(text);
    // Text that is only whitespace starts no search and logs nothing.
    if (trimmed.empty())
        return;
    kit::Analytics::sharedInstance().logSearch(trimmed);
    auto search = QVSearchViewModel::create();
    search->setSearchText(trimmed);
    // A result that is not a QVBaseViewController stops the search before any model is set.
    auto controller = std::dynamic_pointer_cast<QVBaseViewController>(QVMainRouter::initVCWithIdentifier("QVSearchController", "Search"));
    if (!controller)
        return;
    controller->setViewModel(search);
    pushHidingTabBar(controller);
}

void QVHomePageController::onMsgAction()
{
    // Made by class name through the registry; an unknown name or a result that is not a
    // controller pushes nothing.
    auto controller = std::dynamic_pointer_cast<ui::ViewController>(fnd::ClassRegistry::shared().create("QVMsgListController"));
    if (controller)
        pushHidingTabBar(controller);
}

void QVHomePageController::checkIfHaveMsg()
{
    if (auto msg = messageModel())
        msg->checkIfHaveMsgCommand()->execute();
}

void QVHomePageController::refreshActExpires()
{
    // Works only while the screen is shown. The timer keeps firing while the screen is hidden but
    // does nothing.
    if (!m_isAppearView)
        return;
    auto table = homeTableView();
    if (!table)
        return;
    for (auto& cell : table->visibleCells()) {
        if (auto card = std::dynamic_pointer_cast<QVHomePageActivityCell>(cell))
            card->checkActExpires();
    }
}

void QVHomePageController::startRefreshActExpiresScheduler()
{
    // Disposes any earlier timer, so a second call still leaves only one running.
    if (m_refreshScheduler)
        m_refreshScheduler->dispose();
    auto weak = std::weak_ptr<QVHomePageController>(self());
    auto background = rx::Scheduler::scheduler(rx::Scheduler::Priority::Background, RefreshSchedulerLabel);
    // Ticks every RefreshInterval on a background scheduler and once straight away through
    // startWith. Ticks are delivered on the main thread, where the views are touched, and skipped
    // while the app is not active.
    m_refreshScheduler = rx::interval(RefreshInterval, background)
                             .startWith(fnd::Date::now())
                             .deliverOn(rx::Scheduler::mainThreadScheduler())
                             .subscribeNext([weak](const fnd::Date&) {
                                 auto s = weak.lock();
                                 if (!s)
                                     return;
                                 if (ui::Application::sharedApplication()->applicationState() == ui::ApplicationState::Active)
                                     s->refreshActExpires();
                             });
}

void QVHomePageController::pushHidingTabBar(const std::shared_ptr<ui::ViewController>& controller)
{
    // Set before the push so that the pushed screen hides the tab bar.
    controller->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(controller, true);
}

void QVHomePageController::openActPageWithModel(const std::shared_ptr<QVPromotionActViewModel>& activity)
{
    if (!activity)
        return;
    auto controller = std::dynamic_pointer_cast<QVBaseViewController>(QVMainRouter::initVCWithIdentifier("QVExtendSearchController", "Search"));
    if (!controller)
        return;
    controller->setViewModel(QVSearchViewModel::initWithPromotionAct(activity));
    pushHidingTabBar(controller);
}

void QVHomePageController::openAppViewWithPath(const std::string& path, const std::string& title)
{
    auto page = QVHelper::createOpenPageWithAppPath(path);
    // An alert for the path comes first and nothing is pushed. Otherwise a controller, if there is
    // one, is pushed with the item's title.
    if (page.alert) {
        page.alert->showInController(sharedController());
        return;
    }
    if (page.controller) {
        page.controller->setTitle(title);
        pushHidingTabBar(page.controller);
    }
}

void QVHomePageController::openWebViewWithUrl(const std::string& url, const std::string&)
{
    if (auto controller = QVMainRouter::webScreenForURL(url))
        pushHidingTabBar(controller);
}

void QVHomePageController::clickView(const std::shared_ptr<ui::View>&, std::ptrdiff_t, const std::shared_ptr<QVHomePageBannerViewModel>& item)
{
    if (!item)
        return;
    auto title = item->title().value_or(std::string());
    if (!title.empty()) {
        // Shortcut tiles log under "Shortcut" and other items under "Banner", both with the title
        // as itemName; an empty title logs nothing.
        bool shortcut = bool(std::dynamic_pointer_cast<QVHomePageShortcutViewModel>(item));
        kit::Analytics::sharedInstance().logCustomEvent(shortcut ? "Shortcut" : "Banner", fnd::Value::dictionary({ { "itemName", title } }));
    }
    auto appPath = item->appPath().value_or(std::string());
    auto webPath = item->webPath().value_or(std::string());
    // An app path wins over a web path, and an item with neither opens nothing.
    if (!appPath.empty())
        openAppViewWithPath(appPath, title);
    else if (!webPath.empty())
        openWebViewWithUrl(webPath, title);
}

void QVHomePageController::updateSearchViewForOffset(double y)
{
    auto strip = searchView();
    if (!strip)
        return;
    // The strip's background alpha grows with scrolling: y 70 gives 70 / 140 * 0.9 = 0.45, and
    // from y 140 on it stays at 0.9.
    double a = 0;
    // Pulled past the top: while dragging or refreshing, the strip fades out. Otherwise it stays
    // visible with a clear background.
    if (y < 0) {
        auto table = homeTableView();
        auto refresh = refreshView();
        if ((table && table->isDragging()) || (refresh && refresh->isRefreshing())) {
            if (strip->alpha() > 0)
                ui::View::animate(0.2, [strip] { strip->setAlpha(0); });
            return;
        }
    } else {
        a = std::min(y / 140 * 0.9, 0.9);
    }
    // Fades back in from any other alpha, for example after the pull above hid it.
    if (strip->alpha() != 1)
        ui::View::animate(0.2, [strip] { strip->setAlpha(1); });
    auto color = C7();
    // The theme colour keeps its hue, and only its alpha follows the scroll.
    color.alpha = a;
    strip->setBackgroundColor(color);
}

void QVHomePageController::viewWillAppear(bool animated)
{
    QVBaseViewController::viewWillAppear(animated);
    // Set before refreshActExpires, which does nothing unless this flag is true.
    m_isAppearView = true;
    refreshActExpires();
    if (auto navigation = navigationController())
        hideBottomHairline(navigation->navigationBar());
    // Before initialisation completes, the message check waits for the signal bound in
    // bindViewModel.
    if (QVGlobalData::sharedObj()->isInitComplete()) {
        checkIfHaveMsg();
        if (m_actRemindViewModel)
            if (auto model = viewModel())
                model->fetchActRemindCMD()->execute();
    }
}

void QVHomePageController::viewWillDisappear(bool animated)
{
    QVBaseViewController::viewWillDisappear(animated);
    m_isAppearView = false;
    if (auto navigation = navigationController())
        showBottomHairline(navigation->navigationBar());
}

std::ptrdiff_t QVHomePageController::numberOfRowsInSection(ui::TableView&, std::ptrdiff_t)
{
    auto model = viewModel();
    return model ? std::ptrdiff_t(model->homePageList().size()) : 0;
}

std::shared_ptr<ui::TableViewCell> QVHomePageController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto model = viewModel();
    // The copied list is bounds-checked, so a row index outside it falls through to the plain
    // cell.
    auto list = model ? model->homePageList() : QVHomePageViewModel::CellList();
    std::shared_ptr<QVHomePageCellBaseViewModel> row;
    if (indexPath.row >= 0 && std::size_t(indexPath.row) < list.size())
        row = list[std::size_t(indexPath.row)];
    // Banner and Other rows, and rows past the end, take the plain cell.
    auto type = row ? row->cellType() : QVHomePageCellBaseViewModel::Other;
    if (type == QVHomePageCellBaseViewModel::Activity) {
        auto cell = table.dequeueReusableCellWithIdentifier(ActivityCellIdentifier, indexPath);
        if (auto card = std::dynamic_pointer_cast<QVHomePageActivityCell>(cell))
            card->bindViewModel(std::static_pointer_cast<QVHomePageCellActivityViewModel>(row));
        return cell;
    }
    if (type == QVHomePageCellBaseViewModel::Shortcut) {
        auto cell = table.dequeueReusableCellWithIdentifier(CollectionCellIdentifier, indexPath);
        if (auto grid = std::dynamic_pointer_cast<QVHomePageCollectionCell>(cell))
            grid->bindViewModel(std::static_pointer_cast<QVHomePageCellShortcutViewModel>(row),
                std::static_pointer_cast<QVHomePageCellDelegate>(self()));
        return cell;
    }
    return table.dequeueReusableCellWithIdentifier(PlainCellIdentifier, indexPath);
}

std::optional<double> QVHomePageController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    auto model = viewModel();
    auto list = model ? model->homePageList() : QVHomePageViewModel::CellList();
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= list.size())
        return std::numeric_limits<double>::min();
    // Shortcut rows report 90 or 159 by tile count; other rows report the height set on them.
    return list[std::size_t(indexPath.row)]->cellHeight();
}

std::optional<double> QVHomePageController::heightForHeaderInSection(ui::TableView&, std::ptrdiff_t)
{
    return QVHomePageHeaderFooterBannerView::headerFooterBannerHeight();
}

std::optional<double> QVHomePageController::heightForFooterInSection(ui::TableView&, std::ptrdiff_t)
{
    // Footers get a near-zero height rather than none.
    return std::numeric_limits<double>::min();
}

std::shared_ptr<ui::View> QVHomePageController::viewForHeaderInSection(ui::TableView& table, std::ptrdiff_t)
{
    auto header = std::dynamic_pointer_cast<QVHomePageHeaderFooterBannerView>(
        table.dequeueReusableHeaderFooterViewWithIdentifier(QVHomePageHeaderFooterBannerView::ReuseIdentifier));
    if (header) {
        auto model = viewModel();
        // With no model yet, the header gets null banner data.
        header->setupBannerData(model ? model->headBannerData() : nullptr, std::static_pointer_cast<QVHomePageCellDelegate>(self()));
    }
    return header;
}

namespace {

void setVisible(ui::View& view, bool visible)
{
    // Only home base cells and the banner header track visibility; other views are ignored.
    if (auto* cell = dynamic_cast<QVHomePageBaseCell*>(&view))
        cell->setIsVisible(visible);
    else if (auto* header = dynamic_cast<QVHomePageHeaderFooterBannerView*>(&view))
        header->setIsVisible(visible);
}

}

void QVHomePageController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&)
{
    setVisible(cell, true);
}

void QVHomePageController::didEndDisplayingCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&)
{
    setVisible(cell, false);
}

void QVHomePageController::willDisplayHeaderView(ui::TableView&, ui::View& view, std::ptrdiff_t)
{
    setVisible(view, true);
}

void QVHomePageController::didEndDisplayingHeaderView(ui::TableView&, ui::View& view, std::ptrdiff_t)
{
    setVisible(view, false);
}

void QVHomePageController::willDisplayFooterView(ui::TableView&, ui::View& view, std::ptrdiff_t)
{
    setVisible(view, true);
}

void QVHomePageController::didEndDisplayingFooterView(ui::TableView&, ui::View& view, std::ptrdiff_t)
{
    setVisible(view, false);
}

void QVHomePageController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    auto model = viewModel();
    auto list = model ? model->homePageList() : QVHomePageViewModel::CellList();
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= list.size())
        return;
    // Only activity rows open a page on selection; banner and shortcut taps arrive through
    // clickView.
    if (auto card = std::dynamic_pointer_cast<QVHomePageCellActivityViewModel>(list[std::size_t(indexPath.row)]))
        openActPageWithModel(card->content());
}

bool QVHomePageController::shouldBeginEditing(ui::TextField&)
{
    // Editing never starts in the field. Tapping it presents the search history screen, whose
    // handler runs onSearchAction; if that screen cannot be made, the field still refuses editing.
    auto history = QVMainRouter::initVCWithIdentifier("QVSearchHistoryController", "PromoteSales");
    if (!history)
        return false;
    if (auto screen = std::dynamic_pointer_cast<QVSearchHistoryController>(history)) {
        auto weak = std::weak_ptr<QVHomePageController>(self());
        screen->setSearchHandler([weak](const std::string& text) {
            if (auto s = weak.lock())
                s->onSearchAction(text);
        });
    }
    // Presented without animation.
    presentViewController(history, false);
    return false;
}
