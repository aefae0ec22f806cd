/*
 * Runs the controller of one screen: it loads the view lazily and sends viewDidLoad once, keeps
 * the tree of parent and child controllers, and passes appearance callbacks on to children whose
 * views lie inside its own. It also presents and dismisses modal controllers by adding their view
 * to the window and moving it through a transition. Presentation state lives on the top ancestor,
 * so the present, dismiss and query methods all walk up to it first. It works out the strips
 * covered by bars or the status bar and feeds them to the layout guides and to one scroll view's
 * insets. Each beginAppearanceTransition must be paired with endAppearanceTransition, which ends
 * the same children the begin call reached.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"
#include "platform/ui/detail/Transition.h"

#include <algorithm>

namespace ui {

CM_DEFINE_CLASS(ViewController)

namespace {
// Counts setNeedsStatusBarAppearanceUpdate calls across all controllers; statusBarUpdateCount
// reads it back.
int s_statusBarUpdates = 0;
}

std::shared_ptr<ViewController> ViewController::create()
{
    return std::shared_ptr<ViewController>(new ViewController);
}

ViewController::ViewController() = default;

ViewController::~ViewController()
{
    // Clears each child's parent link so no child still points at this controller once it is gone.
    for (auto& child : m_children)
        child->m_parent.reset();
}

const std::shared_ptr<View>& ViewController::view()
{
    if (!m_view)
        loadView();
    // An overriding loadView may leave m_view null; the fallback is a plain view covering the main
    // screen.
    if (!m_view)
        m_view = View::create(Screen::mainScreen().bounds());
    // The flag is set before viewDidLoad, so a call to view() from inside viewDidLoad returns the
    // view without sending the callback again.
    if (!m_viewDidLoadSent) {
        m_viewDidLoadSent = true;
        // Puts the controller into the responder chain between the view and its superview.
        m_view->setControllerResponder(std::weak_ptr<Responder>(sharedController()));
        // Keeps this controller alive while viewDidLoad runs, even if the callback drops the last
        // outside reference.
        auto protect = shared_from_this();
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(std::shared_ptr<View> view)
{
    if (m_view == view)
        return;
    m_view = std::move(view);
    // Before viewDidLoad has been sent, the responder link is left to view(), which sets it then.
    // The view being replaced keeps its link to this controller.
    if (m_view && m_viewDidLoadSent)
        m_view->setControllerResponder(std::weak_ptr<Responder>(sharedController()));
}

void ViewController::loadView()
{
    auto view = View::create(Screen::mainScreen().bounds());
    // With a loader, the white view is stored in m_view before the loader runs, so anything the
    // loader reaches through m_view, such as topLayoutGuide, finds it.
    if (m_viewLoader) {
        view->setBackgroundColor(gfx::Color::white());
        m_view = view;
        m_viewLoader(*this, *view);
        return;
    }
    m_view = std::move(view);
}

void ViewController::setTitle(std::string title)
{
    if (m_title == title)
        return;
    m_title = std::move(title);
    // navigationItem() makes the item if needed, so a title change always creates one; the tab bar
    // item is only updated if it already exists.
    navigationItem()->setTitle(m_title);
    if (m_tabBarItem)
        m_tabBarItem->setTitle(m_title);
}

const std::shared_ptr<NavigationItem>& ViewController::navigationItem()
{
    // Made lazily with the current title; later titles reach it through setTitle.
    if (!m_navigationItem)
        m_navigationItem = NavigationItem::create(m_title);
    return m_navigationItem;
}

const std::shared_ptr<TabBarItem>& ViewController::tabBarItem()
{
    if (!m_tabBarItem)
        m_tabBarItem = TabBarItem::create(m_title);
    return m_tabBarItem;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item)
{
    if (m_tabBarItem == item)
        return;
    m_tabBarItem = std::move(item);
    // Lets the nearest enclosing tab bar controller refresh its items.
    if (auto tabs = tabBarController())
        tabs->tabItemsDidChange();
}

void ViewController::setHidesBottomBarWhenPushed(bool hides)
{
    m_hidesBottomBarWhenPushed = hides;
}

std::shared_ptr<Responder> ViewController::nextResponder() const
{
    // The chain is the view's superview while the view is in a tree, then the presenting
    // controller, then nothing.
    if (m_view && m_view->superview())
        return m_view->superview();
    if (auto presenting = m_presenting.lock())
        return presenting;
    return nullptr;
}

// Appearance

namespace {

ViewController::WillAppearObserver& willAppearObserver()
{
    // A single observer shared by every controller; an empty one turns it off.
    static ViewController::WillAppearObserver observer;
    return observer;
}

}

void ViewController::setWillAppearObserver(WillAppearObserver observer)
{
    willAppearObserver() = std::move(observer);
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    // A call that would not change direction is ignored: appearing while isAppearing() holds, or
    // disappearing while it does not.
    if (appearing && isAppearing())
        return;
    if (!appearing && !isAppearing())
        return;
    auto protect = shared_from_this();
    m_appearState = appearing ? AppearState::WillAppear : AppearState::WillDisappear;
    m_appearAnimated = animated;
    if (appearing) {
        viewWillAppear(animated);
        // Runs after viewWillAppear. The recursive calls below reach it again for each forwarded
        // child.
        if (auto& observer = willAppearObserver())
            observer(*this);
    } else
        viewWillDisappear(animated);
    // A snapshot of the children shown now; endAppearanceTransition ends exactly these, even if
    // the children change in between.
    m_forwarded = childrenForAppearance();
    for (auto& child : m_forwarded)
        child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    // Only a pending WillAppear or WillDisappear is finished, so an unpaired or repeated end does
    // nothing.
    if (m_appearState != AppearState::WillAppear && m_appearState != AppearState::WillDisappear)
        return;
    auto protect = shared_from_this();
    bool appearing = m_appearState == AppearState::WillAppear;
    m_appearState = appearing ? AppearState::Appeared : AppearState::Disappeared;
    if (appearing)
        viewDidAppear(m_appearAnimated);
    else
        viewDidDisappear(m_appearAnimated);
    // The list is moved out before the children are ended, so a transition begun again from a
    // callback keeps its own list.
    auto forwarded = std::move(m_forwarded);
    m_forwarded.clear();
    for (auto& child : forwarded)
        child->endAppearanceTransition();
}

std::vector<std::shared_ptr<ViewController>> ViewController::childrenForAppearance()
{
    std::vector<std::shared_ptr<ViewController>> shown;
    if (!m_view)
        return shown;
    for (auto& child : m_children) {
        // Only loaded children whose view is this view or inside it.
        if (child->isViewLoaded() && child->m_view->isDescendantOfView(m_view.get()))
            shown.push_back(child);
    }
    return shown;
}

// Children

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child)
{
    // A null child or this controller itself is ignored. A child of another parent is removed
    // there first, which sends it didMoveToParentViewController(nullptr).
    if (!child || child.get() == this)
        return;
    if (child->parentViewController().get() == this)
        return;
    if (child->parentViewController())
        child->removeFromParentViewController();
    // Adding sends only the will-move hook; removing sends only the did-move hook.
    child->willMoveToParentViewController(sharedController());
    child->m_parent = sharedController();
    m_children.push_back(child);
}

void ViewController::removeFromParentViewController()
{
    auto parent = parentViewController();
    if (!parent)
        return;
    // Holds the child while it is erased from the parent's list, which may own its last strong
    // reference.
    auto protect = sharedController();
    auto& siblings = parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), protect), siblings.end());
    m_parent.reset();
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController()
{
    // Starts at this controller, so a navigation controller finds itself.
    for (auto vc = sharedController(); vc; vc = vc->parentViewController()) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc))
            return nav;
    }
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController()
{
    for (auto vc = sharedController(); vc; vc = vc->parentViewController()) {
        if (auto tabs = std::dynamic_pointer_cast<TabBarController>(vc))
            return tabs;
    }
    return nullptr;
}

// Presentation

std::shared_ptr<ViewController> ViewController::topAncestor()
{
    auto vc = sharedController();
    // Follows parents up to the root of the containment tree.
    while (auto parent = vc->parentViewController())
        vc = parent;
    return vc;
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const
{
    // const_cast reaches the non-const sharedController; the result is only read.
    auto self = const_cast<ViewController*>(this)->sharedController();
    return self->topAncestor()->m_presented;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const
{
    auto self = const_cast<ViewController*>(this)->sharedController();
    return self->topAncestor()->m_presenting.lock();
}

bool ViewController::presentViewController(std::shared_ptr<ViewController> presented, bool animated, std::function<void()> completion)
{
    if (!presented)
        return false;
    auto presenter = topAncestor();
    // Refused, with false and no completion call, when the top ancestor already presents, is
    // itself being dismissed, or has no view in a window. The presented controller must have no
    // parent or presenter and must not be the presenter.
    if (presenter->m_presented || presenter->m_beingDismissed)
        return false;
    if (!presenter->isViewLoaded() || !presenter->m_view->window())
        return false;
    if (presented->parentViewController() || presented->m_presenting.lock() || presented == presenter)
        return false;
    presenter->performPresentation(presented, animated, std::move(completion));
    return true;
}

void ViewController::performPresentation(const std::shared_ptr<ViewController>& presented, bool animated, std::function<void()> completion)
{
    auto self = sharedController();
    auto window = m_view->window();
    m_presented = presented;
    presented->m_presenting = self;
    presented->m_beingPresented = true;
    // Full screen covers the presenter, so the presenter gets disappear callbacks. Other styles
    // fade in over it, and the presenter stays appeared.
    bool covers = presented->m_modalStyle == ModalPresentationStyle::FullScreen;

    // view() loads the presented view if needed, so its viewDidLoad runs here.
    auto& view = presented->view();
    gfx::Rect bounds = window->bounds();
    view->setFrame(bounds);
    window->addSubview(view);
    if (covers)
        beginAppearanceTransition(false, animated);
    presented->beginAppearanceTransition(true, animated);

    // Animated start: one window height lower, e.g. a 568-high window puts it at y 568 to slide up
    // to 0, or fully transparent to fade in. Unanimated, the view is already in place.
    if (animated) {
        if (covers)
            view->setFrame(bounds.offsetBy(0, bounds.height()));
        else
            view->setAlpha(0);
    }
    m_presentationTransition = detail::Transition::run(animated, TransitionDuration, [view, bounds, covers] {
        if (covers)
            view->setFrame(bounds);
        else
            view->setAlpha(1);
    }, [self, presented, covers, completion = std::move(completion)] {
        // The presented controller is ended first, then the covered presenter.
        presented->m_beingPresented = false;
        presented->endAppearanceTransition();
        if (covers)
            self->endAppearanceTransition();
        self->m_presentationTransition = nullptr;
        if (completion)
            completion();
    });
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    // If the top ancestor presents something, that is dismissed; otherwise the top ancestor itself
    // is dismissed through its presenter. With neither, nothing happens.
    auto top = topAncestor();
    if (top->m_presented) {
        top->performDismissal(animated, std::move(completion));
        return;
    }
    if (auto presenting = top->m_presenting.lock())
        presenting->performDismissal(animated, std::move(completion));
}

void ViewController::performDismissal(bool animated, std::function<void()> completion)
{
    // A local copy, since m_presented is cleared in the completion.
    auto presented = m_presented;
    if (!presented || presented->m_beingDismissed)
        return;
    // Any running transition of this presenter is brought to its end before this one starts.
    if (m_presentationTransition)
        m_presentationTransition->finishNow();
    // Whatever the presented controller presents goes first, without animation.
    if (presented->m_presented)
        presented->performDismissal(false, {});

    auto self = sharedController();
    bool covers = presented->m_modalStyle == ModalPresentationStyle::FullScreen;
    // Blocks a second dismissal of the same controller, and presentViewController refuses while it
    // is set.
    presented->m_beingDismissed = true;
    presented->beginAppearanceTransition(false, animated);
    if (covers)
        beginAppearanceTransition(true, animated);
    // A copy of the shared pointer, because presented->view() returns a reference.
    auto view = presented->view();
    // The target is the frame slid down by its own height, e.g. y 0 and height 568 gives y 568.
    gfx::Rect frame = view->frame();
    m_presentationTransition = detail::Transition::run(animated, TransitionDuration, [view, frame, covers] {
        if (covers)
            view->setFrame(frame.offsetBy(0, frame.height()));
        else
            view->setAlpha(0);
    }, [self, presented, view, covers, completion = std::move(completion)] {
        // Alpha goes back to 1 so the next presentation starts from a known value. The presenter
        // ends before the presented controller, the reverse of presentation.
        view->removeFromSuperview();
        view->setAlpha(1);
        if (covers)
            self->endAppearanceTransition();
        presented->endAppearanceTransition();
        presented->m_beingDismissed = false;
        presented->m_presenting.reset();
        // Cleared only if it still holds the controller being dismissed.
        if (self->m_presented == presented)
            self->m_presented = nullptr;
        self->m_presentationTransition = nullptr;
        if (completion)
            completion();
    });
}

void ViewController::showViewController(std::shared_ptr<ViewController> vc, const std::shared_ptr<fnd::Object>&)
{
    // Pushes onto the nearest navigation controller unless vc is that controller; otherwise
    // presents modally. The result of presentViewController is dropped.
    if (auto nav = navigationController(); nav && nav.get() != vc.get())
        nav->pushViewController(std::move(vc), true);
    else
        presentViewController(std::move(vc), true);
}

// Content under bars

void ViewController::setEdgesForExtendedLayout(unsigned edges)
{
    if (m_edgesForExtendedLayout == edges)
        return;
    m_edgesForExtendedLayout = edges;
    // The container places the view anew.
    if (auto parent = parentViewController())
        parent->setNeedsCoveredInsetsUpdate();
    setNeedsCoveredInsetsUpdate();
}

void ViewController::setExtendedLayoutIncludesOpaqueBars(bool includes)
{
    if (m_extendedLayoutIncludesOpaqueBars == includes)
        return;
    m_extendedLayoutIncludesOpaqueBars = includes;
    if (auto parent = parentViewController())
        parent->setNeedsCoveredInsetsUpdate();
    setNeedsCoveredInsetsUpdate();
}

void ViewController::setAutomaticallyAdjustsScrollViewInsets(bool adjusts)
{
    if (m_automaticallyAdjustsScrollViewInsets == adjusts)
        return;
    m_automaticallyAdjustsScrollViewInsets = adjusts;
    setNeedsCoveredInsetsUpdate();
}

void ViewController::setNeedsCoveredInsetsUpdate()
{
    if (m_view)
        m_view->setNeedsLayout();
}

// A second check follows view(), because loading may run code that asks for the guide and creates
// it. The guide starts at the current covered length.
const std::shared_ptr<LayoutGuide>& ViewController::topLayoutGuide()
{
    if (!m_topLayoutGuide) {
        // Inside a scene's view loader the view is being made: it is m_view already.
        auto host = m_view ? m_view : view();
        if (!m_topLayoutGuide)
            m_topLayoutGuide = LayoutGuide::install(*host, LayoutGuide::Edge::Top, m_coveredInsets.top);
    }
    return m_topLayoutGuide;
}

const std::shared_ptr<LayoutGuide>& ViewController::bottomLayoutGuide()
{
    if (!m_bottomLayoutGuide) {
        auto host = m_view ? m_view : view();
        if (!m_bottomLayoutGuide)
            m_bottomLayoutGuide = LayoutGuide::install(*host, LayoutGuide::Edge::Bottom, m_coveredInsets.bottom);
    }
    return m_bottomLayoutGuide;
}

gfx::EdgeInsets ViewController::overlapOf(const View& inner, const gfx::EdgeInsets& covered) const
{
    // Zero insets unless inner is this view or lies inside it.
    if (!m_view || !inner.isDescendantOfView(m_view.get()))
        return {};
    auto rect = inner.convertRectToView(inner.bounds(), m_view);
    auto bounds = m_view->bounds();
    gfx::EdgeInsets overlap;
    // Each side is clamped to the inner rect's height. Example: covered top 64, inner minY 20 and
    // height 300 give 64 - 20 = 44; with bounds maxY 568, covered bottom 49 and inner maxY 320,
    // 320 - 519 is negative, so 0.
    overlap.top = std::clamp(bounds.minY() + covered.top - rect.minY(), 0.0, rect.height());
    overlap.bottom = std::clamp(rect.maxY() - (bounds.maxY() - covered.bottom), 0.0, rect.height());
    return overlap;
}

gfx::EdgeInsets ViewController::coveredInsetsForChild(const ViewController& child) const
{
    // An unloaded child gets zero insets.
    if (!child.m_view)
        return {};
    return overlapOf(*child.m_view, barCoveredInsets());
}

void ViewController::updateCoveredInsets()
{
    if (!m_view)
        return;
    gfx::EdgeInsets covered;
    if (auto parent = parentViewController()) {
        // A child whose view lies outside its parent's view gets zero insets.
        if (parent->m_view && m_view->isDescendantOfView(parent->m_view.get()))
            covered = parent->coveredInsetsForChild(*this);
    } else if (auto window = m_view->window(); window && !isStatusBarHidden(*window)) {
        // A root or presented screen: the status bar lies over the top of the window. A screen
        // moved up out of its container (to bring a field above the keyboard) keeps the cover
        // it has at rest, so that its content moves with it.
        auto rect = m_view->convertRectToView(m_view->bounds(), nullptr);
        double top = rect.minY();
        if (auto container = m_view->superview())
            top = std::max(top, container->convertRectToView(container->bounds(), nullptr).minY());
        // Example: a top at 0 is covered for the whole StatusBarHeight, and a top at or below it
        // is not covered. Because of the max, a view moved up to -100 inside a container at 0
        // still counts as top 0.
        covered.top = std::clamp(NavigationBar::StatusBarHeight - top, 0.0, rect.height());
    }
    // Children are laid out again only when the value changes; the guides are set on every call.
    if (covered != m_coveredInsets) {
        m_coveredInsets = covered;
        for (auto& child : m_children) {
            if (child->m_view)
                child->m_view->setNeedsLayout();
        }
    }
    if (m_topLayoutGuide)
        m_topLayoutGuide->setLength(covered.top);
    if (m_bottomLayoutGuide)
        m_bottomLayoutGuide->setLength(covered.bottom);
}

void ViewController::adjustScrollViewInsets()
{
    if (!m_view)
        return;
    std::shared_ptr<ScrollView> scroll;
    if (m_automaticallyAdjustsScrollViewInsets) {
        // The own view if it is a scroll view, else the first direct subview that is a scroll view
        // and has no controller.
        scroll = std::dynamic_pointer_cast<ScrollView>(m_view);
        for (auto& sub : m_view->subviews()) {
            if (scroll)
                break;
            // The view of a child controller is the child's to adjust.
            if (!sub->controllerResponder())
                scroll = std::dynamic_pointer_cast<ScrollView>(sub);
        }
    }
    gfx::EdgeInsets wanted;
    // The own scroll view takes the full covered insets; a subview takes only the part it
    // overlaps.
    if (scroll && scroll == m_view)
        wanted = { m_coveredInsets.top, 0, m_coveredInsets.bottom, 0 };
    else if (scroll)
        wanted = overlapOf(*scroll, m_coveredInsets);

    auto apply = [](ScrollView& view, double top, double bottom) {
        if (top == 0 && bottom == 0)
            return;
        auto inset = view.contentInset();
        // An offset within half a point of -inset.top means scrolled to the top; it stays pinned
        // there. Example: inset 0, offset 0, then +64 gives offset -64.
        bool atTop = std::abs(view.contentOffset().y + inset.top) < 0.5;
        inset.top += top;
        inset.bottom += bottom;
        auto indicators = view.scrollIndicatorInsets();
        indicators.top += top;
        indicators.bottom += bottom;
        view.setScrollIndicatorInsets(indicators);
        view.setContentInset(inset);
        if (atTop)
            view.setContentOffset({ view.contentOffset().x, -inset.top });
    };
    // m_scrollViewAdjustment holds what was added so far, so only the difference is applied, e.g.
    // 64 added and 88 wanted adds 24. A scroll view that is no longer chosen has its added insets
    // taken back.
    auto previous = m_adjustedScrollView.lock();
    if (previous && previous != scroll) {
        apply(*previous, -m_scrollViewAdjustment.top, -m_scrollViewAdjustment.bottom);
        m_scrollViewAdjustment = {};
    }
    if (!scroll) {
        m_adjustedScrollView.reset();
        m_scrollViewAdjustment = {};
        return;
    }
    // A newly chosen scroll view starts with nothing added.
    if (previous != scroll)
        m_scrollViewAdjustment = {};
    apply(*scroll, wanted.top - m_scrollViewAdjustment.top, wanted.bottom - m_scrollViewAdjustment.bottom);
    m_adjustedScrollView = scroll;
    m_scrollViewAdjustment = wanted;
}

// Status bar

std::shared_ptr<ViewController> ViewController::statusBarController(const Window& window, bool forHidden)
{
    // From the root, follows full-screen presentations first, then the child each controller
    // names, stopping at one that names none. A window with no root gives null.
    auto vc = window.rootViewController();
    while (vc) {
        if (auto presented = vc->m_presented; presented && presented->m_modalStyle == ModalPresentationStyle::FullScreen) {
            vc = presented;
            continue;
        }
        auto child = forHidden ? vc->childViewControllerForStatusBarHidden() : vc->childViewControllerForStatusBarStyle();
        if (!child)
            break;
        vc = child;
    }
    return vc;
}

StatusBarStyle ViewController::statusBarStyle(const Window& window)
{
    auto vc = statusBarController(window, false);
    return vc ? vc->preferredStatusBarStyle() : StatusBarStyle::Default;
}

bool ViewController::isStatusBarHidden(const Window& window)
{
    auto vc = statusBarController(window, true);
    return vc && vc->prefersStatusBarHidden();
}

void ViewController::setNeedsStatusBarAppearanceUpdate()
{
    // Counted even when no view is loaded.
    ++s_statusBarUpdates;
    if (m_view) {
        m_view->setNeedsDisplay();
        // The status bar may have come or gone: what it covers is asked anew.
        m_view->setNeedsLayout();
    }
}

int ViewController::statusBarUpdateCount()
{
    return s_statusBarUpdates;
}

// Storyboards

void ViewController::setStoryboard(std::shared_ptr<Storyboard> storyboard, std::string identifier)
{
    m_storyboard = std::move(storyboard);
    m_storyboardIdentifier = std::move(identifier);
}

bool ViewController::performSegueWithIdentifier(const std::string& identifier, const std::shared_ptr<fnd::Object>& sender)
{
    // Returns false when there is no storyboard or the storyboard makes no segue for the
    // identifier. prepareForSegue always runs before perform.
    if (!m_storyboard)
        return false;
    auto segue = m_storyboard->makeSegue(identifier, sharedController());
    if (!segue)
        return false;
    prepareForSegue(segue, sender);
    segue->perform();
    return true;
}

}
