/*
 * Holds the logic shared by the category pages: search bar, scan button, spinner, empty and reload
 * views, the brand grid and a timed refresh. Subclasses supply the fetch command, the category
 * table and the shown brands through virtual hooks. setupPage must run before bindUI and
 * bindCategoryCommand, which read the outlets and the progress view it creates. When the command
 * starts, the spinner shows and both overlays hide. A reply stamps m_lastRefreshDate and may show
 * the empty view; an error stamps it too, shows a banner and shows the reload view. The timer and
 * viewWillAppear compare the stamp with RefreshAge to refetch, and every subscription lives in
 * m_bindings.
 */
#include "catalogue/QVCategoryPageController.h"

#include "catalogue/QVCategoryCollectionCell.h"
#include "core/QVGlobalData.h"
#include "platform/foundation/StringUtils.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/BannerMessage.h"
#include "platform/rx/Interval.h"
#include "platform/rx/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "ui/QVHelper.h"
#include "ui/QVMainRouter.h"
#include "ui/ReloadTriggers.h"
#include "ui/UIColor+TRBK.h"

CM_DEFINE_CLASS(QVCategoryPageController)

QVCategoryPageController::~QVCategoryPageController()
{
    // Ends every subscription, the interval timer included, when the page is destroyed.
    m_bindings->dispose();
}

void QVCategoryPageController::viewWillAppear(bool animated)
{
    QVBaseViewController::viewWillAppear(animated);
    m_isAppearView = true;
    // Returning to a page with stale data refetches at once instead of waiting for the next timer
    // tick.
    checkRefreshCategory(fnd::Date::now());
}

void QVCategoryPageController::viewWillDisappear(bool animated)
{
    QVBaseViewController::viewWillDisappear(animated);
    // While this flag is false, checkRefreshCategory refetches nothing, even on timer ticks.
    m_isAppearView = false;
}

void QVCategoryPageController::setupPage()
{
    // Any of the four may be missing. Those present lose whatever constant the scene gave them.
    for (auto& constraint : { tableTopCons(), tableBottomCons(), collectTopCons(), collectBottomCons() }) {
        if (constraint)
            constraint->setConstant(0);
    }
    initSearchBar();
    initProgressView();

    auto self = std::static_pointer_cast<QVCategoryPageController>(sharedController());
    if (auto grid = collectionView()) {
        grid->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
        grid->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    }
    if (auto scan = scanBtn()) {
        std::weak_ptr<QVCategoryPageController> weakSelf = self;
        scan->addTarget(weakSelf, [weakSelf](ui::Control&) {
            if (auto page = weakSelf.lock())
                page->onScanAction();
        }, ui::ControlEventTouchUpInside);
    }

    std::weak_ptr<QVCategoryPageController> weak = self;
    // Each overlay gets a reload button from QVHelper whose tap runs onReloadAction. A null button
    // is ignored.
    auto reloadOnTouch = [weak](const std::shared_ptr<QVIBButton>& button) {
        if (!button)
            return;
        button->addTarget(weak, [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->onReloadAction();
        }, ui::ControlEventTouchUpInside);
    };
    if (auto empty = emptyView())
        reloadOnTouch(QVHelper::createReloadViewOnSuperView(empty, EmptyImage, EmptyTitle));
    if (auto reload = reloadView())
        reloadOnTouch(QVHelper::createReloadViewOnSuperView(reload, ReloadImage, ReloadTitle));
}

void QVCategoryPageController::initSearchBar()
{
    // As wide as the page: the navigation bar narrows it to the room its buttons leave.
    m_searchBar = ui::SearchBar::create({ 0, 0, view()->bounds().width(), ui::SearchBar::Height });
    m_searchBar->setPlaceholder(std::string(SearchPlaceholder));
    m_searchBar->sizeToFit();
    m_searchBar->setDelegate(std::static_pointer_cast<QVCategoryPageController>(sharedController()));
    m_searchBar->setSearchBarStyle(ui::SearchBarStyle::Minimal);
    navigationItem()->setTitleView(m_searchBar);
}

void QVCategoryPageController::initProgressView()
{
    auto box = progressContainer();
    // Without a container the view is still made, 40 by 40, so the later start and stop calls have
    // a target, but it is never added to the screen.
    m_progressView = kit::CircleProgressView::create(box ? box->bounds() : gfx::Rect { 0, 0, 40, 40 });
    m_progressView->setColor(C7());
    m_progressView->setHidesWhenStopped(true);
    m_progressView->stopAnimating();
    if (!box)
        return;
    // The radius is half the box's width. For example, a 40-point box gives a radius of 20 and a
    // centre at (20, 20).
    m_progressView->setRadius(box->bounds().width() / 2);
    box->addSubview(m_progressView);
    m_progressView->setCenter({ box->bounds().width() / 2, box->bounds().height() / 2 });
}

void QVCategoryPageController::bindUI()
{
    std::weak_ptr<QVCategoryPageController> weak = std::static_pointer_cast<QVCategoryPageController>(sharedController());
    bindReloadTriggers(*m_bindings, weak);
    if (auto empty = emptyView()) {
        // The scan button shows only while the empty view is hidden: when the empty view appears,
        // hidden is false, so the scan button is hidden.
        m_bindings->add(empty->rx_hidden().subscribeNext([weak](bool hidden) {
            if (auto self = weak.lock()) {
                if (auto scan = self->scanBtn())
                    scan->setHidden(!hidden);
            }
        }));
    }
    if (auto reload = reloadView()) {
        // Showing the reload view hides both the category table and the grid; hiding it shows them
        // again.
        m_bindings->add(reload->rx_hidden().subscribeNext([weak](bool hidden) {
            auto self = weak.lock();
            if (!self)
                return;
            if (auto table = self->categoryTable())
                table->setHidden(!hidden);
            if (auto grid = self->collectionView())
                grid->setHidden(!hidden);
        }));
    }
}

void QVCategoryPageController::bindCategoryCommand()
{
    auto command = categoryCommand();
    if (!command)
        return;
    std::weak_ptr<QVCategoryPageController> weak = std::static_pointer_cast<QVCategoryPageController>(sharedController());
    // Only the start of an execution is handled here; its end is handled by the value and error
    // subscriptions below.
    m_bindings->add(command->executing().subscribeNext([weak](bool executing) {
        auto self = weak.lock();
        if (!self || !executing)
            return;
        self->view()->endEditing(true);
        if (auto empty = self->emptyView())
            empty->setHidden(true);
        if (auto reload = self->reloadView())
            reload->setHidden(true);
        if (self->m_progressView)
            self->m_progressView->startAnimating();
    }));
    // concat delivers each execution's values in order, one execution after another.
    m_bindings->add(command->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        auto self = weak.lock();
        if (!self)
            return;
        // The stamp is set on success and failure alike, so a failing fetch is retried only after
        // RefreshAge and not on every tick.
        self->m_lastRefreshDate = fnd::Date::now();
        if (self->m_progressView)
            self->m_progressView->stopAnimating();
        if (auto reload = self->reloadView())
            reload->setHidden(true);
        if (auto empty = self->emptyView())
            empty->setHidden(true);
        // The subclass hook runs before the empty check, and that check reads hasCategories.
        self->categoriesDidLoad();
        if (!self->hasCategories())
            QVHelper::animateShowingView(self->emptyView());
    }));
    m_bindings->add(command->errors().subscribeNext([weak](const fnd::Error& error) {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_lastRefreshDate = fnd::Date::now();
        if (self->m_progressView)
            self->m_progressView->stopAnimating();
        kit::BannerMessage::showNotificationInView(self->view(), error.localizedDescription(), std::nullopt,
            kit::BannerMessage::Type::Error);
        if (auto empty = self->emptyView())
            empty->setHidden(true);
        // The empty view stays hidden and the reload view appears; its binding in bindUI then
        // hides the table and the grid.
        QVHelper::animateShowingView(self->reloadView());
    }));
}

void QVCategoryPageController::startRefreshScheduler()
{
    std::weak_ptr<QVCategoryPageController> weak = std::static_pointer_cast<QVCategoryPageController>(sharedController());
    auto counting = rx::Scheduler::scheduler(rx::Scheduler::Priority::Background);
    // Ticks are counted on a background scheduler and delivered on the main thread. startWith adds
    // an immediate first tick.
    m_bindings->add(rx::interval(RefreshInterval, counting)
                        .startWith(fnd::Date::now())
                        .deliverOn(rx::Scheduler::mainThreadScheduler())
                        .subscribeNext([weak](const fnd::Date& date) {
                            auto self = weak.lock();
                            if (!self)
                                return;
                            // Ticks that arrive while the application is not active are dropped.
                            if (ui::Application::sharedApplication()->applicationState() == ui::ApplicationState::Active)
                                self->checkRefreshCategory(date);
                        }));
}

void QVCategoryPageController::checkRefreshCategory(fnd::Date date)
{
    // Nothing refetches before the first fetch has ended, because the stamp is set only then, and
    // nothing refetches while the page is off screen.
    if (!m_isAppearView || !m_lastRefreshDate)
        return;
    // The comparison is >=, so a stamp exactly RefreshAge old already counts as stale.
    if (date.timeIntervalSinceDate(*m_lastRefreshDate) >= RefreshAge)
        onReloadAction();
}

void QVCategoryPageController::onReloadAction()
{
    // A subclass that returns no command does nothing here.
    if (auto command = categoryCommand())
        command->execute(fnd::Value());
}

void QVCategoryPageController::onScanAction()
{
    QVHelper::presentScanBarController(sharedController());
}

void QVCategoryPageController::onScanBarControllerRecognizeCode(const std::string& code)
{
    auto search = QVSearchViewModel::create();
    search->setSearchText(code);
    // A scanned code starts a search by code only.
    search->setOnlyCode(true);
    pushSearchController(search);
}

void QVCategoryPageController::searchBarSearchButtonClicked(ui::SearchBar& bar)
{
    bar.resignFirstResponder();
    // Input made only of blanks clears the field and searches nothing. Real text is logged to
    // analytics before the search.
    auto text = fnd::trimmingBlanks(bar.text());
    if (text.empty()) {
        bar.setText(std::string());
        return;
    }
    kit::Analytics::sharedInstance().logSearch(text);
    auto search = QVSearchViewModel::create();
    search->setSearchText(text);
    pushSearchController(search);
}

void QVCategoryPageController::openBrand(const std::shared_ptr<QVBrandViewModel>& brand)
{
    if (!brand)
        return;
    pushSearchController(QVSearchViewModel::initWithBrand(brand));
}

void QVCategoryPageController::pushSearchController(const std::shared_ptr<QVSearchViewModel>& viewModel)
{
    // The search screen comes from the "Search" storyboard. If it cannot be built, or the page has
    // no navigation controller, nothing is pushed.
    auto screen = std::dynamic_pointer_cast<QVBaseViewController>(QVMainRouter::initVCWithIdentifier("QVSearchController", "Search"));
    auto navigation = navigationController();
    if (!screen || !navigation)
        return;
    screen->setViewModel(viewModel);
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}

void QVCategoryPageController::scrollToTop(const std::shared_ptr<ui::ScrollView>& view)
{
    // An offset of minus the top inset shows the content from its start even when an inset pushes
    // it down; an inset of 64 gives y = -64.
    if (view)
        view->setContentOffset({ 0, -view->contentInset().top }, false);
}

std::ptrdiff_t QVCategoryPageController::numberOfItemsInSection(ui::CollectionView&, std::ptrdiff_t)
{
    // The count comes from shownBrands, which each subclass defines.
    return static_cast<std::ptrdiff_t>(shownBrands().size());
}

std::shared_ptr<ui::CollectionViewCell> QVCategoryPageController::cellForItemAtIndexPath(ui::CollectionView& grid,
    const ui::IndexPath& indexPath)
{
    auto cell = grid.dequeueReusableCellWithReuseIdentifier(QVCategoryCollectionCell::ReuseIdentifier, indexPath);
    // An item past the end of the brand list leaves the reused tile showing its previous brand.
    auto brands = shownBrands();
    if (auto tile = std::dynamic_pointer_cast<QVCategoryCollectionCell>(cell);
        tile && indexPath.item() >= 0 && static_cast<std::size_t>(indexPath.item()) < brands.size())
        tile->setViewModel(brands[static_cast<std::size_t>(indexPath.item())]);
    return cell;
}

void QVCategoryPageController::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath)
{
    auto brands = shownBrands();
    if (indexPath.item() >= 0 && static_cast<std::size_t>(indexPath.item()) < brands.size())
        openBrand(brands[static_cast<std::size_t>(indexPath.item())]);
}

std::optional<gfx::Size> QVCategoryPageController::sizeForItemAtIndexPath(ui::CollectionView& grid, const ui::IndexPath&)
{
    // Three tiles take 76% of the grid's width. On a 375-point grid each side is 0.76 × 375 / 3 =
    // 95 points.
    double side = 0.76 * grid.bounds().width() / 3;
    return gfx::Size { side, side };
}

std::optional<gfx::EdgeInsets> QVCategoryPageController::insetForSectionAtIndex(ui::CollectionView& grid, std::ptrdiff_t)
{
    // Each side inset is 6% of the width. On 375 points the tiles take 285, the insets 22.5 each,
    // leaving 45 points for the spaces between the three tiles.
    double side = 0.24 * 0.25 * grid.bounds().width();
    return gfx::EdgeInsets { 20, side, 15, side };
}
