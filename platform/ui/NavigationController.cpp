/*
 * Keeps a stack of view controllers, the navigation bar's items and the on-screen view in step.
 * Every change to the stack goes through transitionTo, which diffs the old and new stacks to make
 * the child containment calls, updates the bar with a push or a whole item list, and swaps the top
 * view, with a slide if animated. The controller is the bar's delegate, so a back-button tap
 * arrives as shouldPopItem and becomes popViewController. m_shown tracks whose view is actually in
 * the container, which can differ from the stack's top while the view is unloaded.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/detail/Transition.h"

#include <algorithm>

namespace ui {

CM_DEFINE_CLASS(NavigationController)

namespace {

// A single function-local static, shared by every navigation controller; setShouldPushItemHook
// replaces it for all of them.
NavigationController::ShouldPushItemHook& pushHook()
{
    static NavigationController::ShouldPushItemHook hook;
    return hook;
}

bool contains(const std::vector<std::shared_ptr<ViewController>>& list, const std::shared_ptr<ViewController>& vc)
{
    return std::find(list.begin(), list.end(), vc) != list.end();
}

}

std::shared_ptr<NavigationController> NavigationController::create(std::shared_ptr<ViewController> root)
{
    std::shared_ptr<NavigationController> nav(new NavigationController);
    // Making the bar before a root is set means the root's item reaches it through setItems in
    // transitionTo.
    nav->navigationBar();
    if (root)
        nav->setViewControllers({ std::move(root) }, false);
    return nav;
}

void NavigationController::setShouldPushItemHook(ShouldPushItemHook hook)
{
    pushHook() = std::move(hook);
}

const std::shared_ptr<NavigationBar>& NavigationController::navigationBar()
{
    if (!m_bar) {
        m_bar = NavigationBar::create({ 0, 0, 375, NavigationBar::Height });
        m_bar->setAutoresizingMask(AutoresizingFlexibleWidth);
        // The bar holds its delegate weakly, so this link does not keep the controller alive.
        m_bar->setDelegate(std::static_pointer_cast<NavigationController>(sharedController()));
        // A bar made late starts with the items of the stack as it already stands.
        std::vector<std::shared_ptr<NavigationItem>> items;
        for (auto& vc : m_stack)
            items.push_back(vc->navigationItem());
        m_bar->setItems(std::move(items), false);
    }
    return m_bar;
}

void NavigationController::loadView()
{
    auto view = View::create(Screen::mainScreen().bounds());
    setView(view);
    auto& bar = navigationBar();
    bar->setFrame({ 0, 0, view->bounds().width(), NavigationBar::Height });
    view->addSubview(bar);
    // transitionTo leaves m_shown null while the view is unloaded, so the top screen is installed
    // here; index 0 puts its view below the bar.
    if (auto top = topViewController()) {
        m_shown = top;
        view->insertSubview(top->view(), 0);
        layoutContent();
    }
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const
{
    if (auto presented = presentedViewController())
        return presented;
    return topViewController();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::childrenForAppearance()
{
    if (m_shown)
        return { m_shown };
    return {};
}

gfx::Rect NavigationController::contentFrameFor(const ViewController* vc) const
{
    auto* self = const_cast<NavigationController*>(this);
    gfx::Rect bounds = isViewLoaded() ? self->view()->bounds() : Screen::mainScreen().bounds();
    double top = 0;
    double bottom = bounds.height();
    if (!m_barHidden && m_bar && vc) {
        // Example on a 375 by 667 view: a screen that extends only its bottom edge gets top 64; if
        // it instead keeps off the bottom and coveredInsets().bottom is 49, its frame is {0, 64,
        // 375, 554}. With the bar hidden or absent, or the screen under a translucent bar, top
        // stays 0.
        bool under = (vc->edgesForExtendedLayout() & RectEdgeTop) && (m_bar->isTranslucent() || vc->extendedLayoutIncludesOpaqueBars());
        if (!under)
            top = NavigationBar::Height;
    }
    if (vc && !(vc->edgesForExtendedLayout() & RectEdgeBottom))
        bottom -= coveredInsets().bottom;
    // The max keeps the height at zero or above when the covered bottom exceeds the bounds.
    return { 0, top, bounds.width(), std::max(0.0, bottom - top) };
}

gfx::EdgeInsets NavigationController::barCoveredInsets() const
{
    auto covered = coveredInsets();
    // While the bar is shown, the top inset is at least the bar's 64 points; a larger inset
    // already covered is kept.
    if (!m_barHidden && m_bar)
        covered.top = std::max(covered.top, NavigationBar::Height);
    return covered;
}

void NavigationController::layoutContent()
{
    if (m_shown && m_shown->isViewLoaded()) {
        m_shown->view()->setFrame(contentFrameFor(m_shown.get()));
        // The bar may have come, gone or changed: the screen asks again what it covers.
        m_shown->setNeedsCoveredInsetsUpdate();
    }
}

void NavigationController::viewWillLayoutSubviews()
{
    layoutContent();
}

bool NavigationController::wantsBottomBarHidden() const
{
    // Starts at 1, so the root screen's flag never hides the tab bar; only screens pushed above it
    // count.
    for (std::size_t i = 1; i < m_stack.size(); ++i) {
        if (m_stack[i]->hidesBottomBarWhenPushed())
            return true;
    }
    return false;
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> vc, bool animated)
{
    // Null, already stacked, parented anywhere and presented controllers are ignored with no
    // transition.
    if (!vc || contains(m_stack, vc) || vc->parentViewController() || vc->presentingViewController())
        return;
    auto stack = m_stack;
    stack.push_back(std::move(vc));
    transitionTo(std::move(stack), animated, true);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated)
{
    if (m_stack.size() < 2)
        return nullptr;
    // Captured before transitionTo replaces m_stack.
    auto popped = m_stack.back();
    auto stack = m_stack;
    stack.pop_back();
    transitionTo(std::move(stack), animated, false);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated)
{
    if (m_stack.empty())
        return {};
    return popToViewController(m_stack.front(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const std::shared_ptr<ViewController>& vc, bool animated)
{
    auto it = std::find(m_stack.begin(), m_stack.end(), vc);
    if (it == m_stack.end())
        return {};
    // The popped screens, bottom to top; when vc is already the top this is empty and nothing
    // transitions.
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, m_stack.end());
    if (popped.empty())
        return {};
    transitionTo(std::vector<std::shared_ptr<ViewController>>(m_stack.begin(), it + 1), animated, false);
    return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> list, bool animated)
{
    std::vector<std::shared_ptr<ViewController>> stack;
    // Drops nulls, this controller, later duplicates (the first is kept) and controllers parented
    // elsewhere; current children are allowed. An empty result empties the stack.
    for (auto& vc : list) {
        if (!vc || contains(stack, vc) || vc.get() == this)
            continue;
        if (vc->parentViewController() && vc->parentViewController().get() != this)
            continue;
        stack.push_back(vc);
    }
    transitionTo(std::move(stack), animated, false);
}

void NavigationController::transitionTo(std::vector<std::shared_ptr<ViewController>> stack, bool animated, bool pushItem)
{
    // A running slide is completed first, so its completion (view removal, appearance end,
    // containment calls) acts on the old stack before the new diff.
    if (m_transition)
        m_transition->finishNow();
    auto self = std::static_pointer_cast<NavigationController>(sharedController());

    // Only controllers entering or leaving the stack get containment calls; ones that stay, even
    // reordered, get none.
    std::vector<std::shared_ptr<ViewController>> removed, added;
    for (auto& vc : m_stack)
        if (!contains(stack, vc))
            removed.push_back(vc);
    for (auto& vc : stack)
        if (!contains(m_stack, vc))
            added.push_back(vc);
    // willMoveToParentViewController(nullptr) and addChildViewController run now; removal from the
    // parent and didMoveToParentViewController wait in finishMoves until the views have settled.
    for (auto& vc : removed)
        vc->willMoveToParentViewController(nullptr);
    for (auto& vc : added)
        addChildViewController(vc);
    auto oldTop = m_shown;
    m_stack = std::move(stack);
    auto newTop = topViewController();

    // The bar follows the stack; a single push goes through the delegate's question.
    if (m_bar) {
        // Only a single added screen with nothing removed goes through pushNavigationItem, whose
        // delegate question reaches shouldPushItem and the hook; any other change replaces the
        // items outright.
        if (pushItem && added.size() == 1 && removed.empty())
            m_bar->pushNavigationItem(newTop->navigationItem(), animated);
        else {
            std::vector<std::shared_ptr<NavigationItem>> items;
            for (auto& vc : m_stack)
                items.push_back(vc->navigationItem());
            m_bar->setItems(std::move(items), animated);
        }
    } else if (pushItem && m_stack.size() >= 2) {
        // navigationBar() reads m_stack, already replaced, so a bar made by the first push above
        // the root carries every item.
        navigationBar();
    }
    if (auto tabs = tabBarController())
        tabs->updateTabBarVisibility();

    auto finishMoves = [self, removed, added] {
        for (auto& vc : removed) {
            // A controller re-added by a later transition before this runs is this controller's
            // child again and is left in place.
            if (vc->parentViewController().get() == self.get())
                vc->removeFromParentViewController();
        }
        for (auto& vc : added)
            vc->didMoveToParentViewController(self);
    };

    // Same top, or no view yet: no view swap. m_shown stays null while unloaded so loadView
    // installs the top view later.
    if (oldTop == newTop || !isViewLoaded()) {
        m_shown = isViewLoaded() ? newTop : nullptr;
        finishMoves();
        return;
    }

    auto& container = view();
    m_shown = newTop;
    bool visible = isAppearing();
    std::shared_ptr<View> newView = newTop ? newTop->view() : nullptr;
    std::shared_ptr<View> oldView = oldTop && oldTop->isViewLoaded() ? oldTop->view() : nullptr;
    gfx::Rect frame = contentFrameFor(newTop.get());
    gfx::Rect oldFrame = oldTop ? contentFrameFor(oldTop.get()) : frame;
    if (newView) {
        newView->setFrame(frame);
        container->insertSubviewBelow(newView, navigationBar());
    }
    // When not appearing, the views swap at once, with no appearance calls and no slide.
    if (!visible) {
        if (oldView)
            oldView->removeFromSuperview();
        finishMoves();
        return;
    }

    // Counts as a pop whenever the old top left the stack, whether by pop, popTo or
    // setViewControllers.
    bool popping = oldTop && !contains(m_stack, oldTop);
    if (oldTop)
        oldTop->beginAppearanceTransition(false, animated);
    if (newTop)
        newTop->beginAppearanceTransition(true, animated);
    // A screen may show or hide the bar as it appears or disappears: the frames follow.
    frame = contentFrameFor(newTop.get());
    oldFrame = oldTop ? contentFrameFor(oldTop.get()) : frame;
    if (newView)
        newView->setFrame(frame);
    // With width 375: a push starts the new view at x 375 and ends the old one at -112.5; a pop
    // starts the new view at -112.5 and slides the old one, raised above it with the bar kept on
    // top, out to x 375.
    if (animated && newView) {
        double width = frame.width();
        if (popping) {
            newView->setFrame(frame.offsetBy(-width * 0.3, 0));
            if (oldView)
                container->bringSubviewToFront(oldView), container->bringSubviewToFront(navigationBar());
        } else {
            newView->setFrame(frame.offsetBy(width, 0));
        }
    }
    m_transition = detail::Transition::run(animated, TransitionDuration, [=] {
        if (newView)
            newView->setFrame(frame);
        if (oldView)
            oldView->setFrame(oldFrame.offsetBy(popping ? oldFrame.width() : -oldFrame.width() * 0.3, 0));
    }, [self, oldTop, newTop, oldView, finishMoves] {
        // A later transition may have shown the old top again before this completion runs; its
        // view then stays.
        if (oldView && (!self->m_shown || oldView != self->m_shown->view()))
            oldView->removeFromSuperview();
        if (oldTop)
            oldTop->endAppearanceTransition();
        if (newTop)
            newTop->endAppearanceTransition();
        finishMoves();
        self->m_transition = nullptr;
    });
}

bool NavigationController::shouldPushItem(NavigationBar& bar, const std::shared_ptr<NavigationItem>& item)
{
    // One answer for every controller; true without a hook.
    if (auto& hook = pushHook())
        return hook(*this, bar, item);
    return true;
}

// Always returns false so the bar never pops on its own: popViewController has already reset its
// items through setItems. A pop for any other item, or with only the root left, is refused with
// nothing done.
bool NavigationController::shouldPopItem(NavigationBar&, const std::shared_ptr<NavigationItem>& item)
{
    // A pop the bar starts (its back button) pops the screen, which then updates the bar.
    if (topViewController() && topViewController()->navigationItem() == item && m_stack.size() >= 2)
        popViewController(true);
    return false;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    if (m_barHidden == hidden)
        return;
    m_barHidden = hidden;
    // Before the view loads only the flag changes; contentFrameFor and barCoveredInsets read it
    // later.
    if (!isViewLoaded())
        return;
    auto bar = navigationBar();
    gfx::Rect shown { 0, 0, view()->bounds().width(), NavigationBar::Height };
    gfx::Rect away = shown.offsetBy(0, -NavigationBar::Height);
    if (!hidden) {
        bar->setHidden(false);
        // Showing with animation first places the bar one bar height above, without animating, so
        // it slides down into place.
        if (animated)
            View::performWithoutAnimation([&] { bar->setFrame(away); });
    }
    auto self = std::static_pointer_cast<NavigationController>(sharedController());
    auto run = [bar, hidden, shown, away] { bar->setFrame(hidden ? away : shown); };
    if (animated)
        View::animate(TransitionDuration, 0, AnimationOptions::None, run, [self, bar, hidden](bool) {
            // Hidden at the end only if still meant to be hidden; a show started during the slide
            // leaves it visible.
            if (self->m_barHidden == hidden && hidden)
                bar->setHidden(true);
        });
    else {
        run();
        bar->setHidden(hidden);
    }
    // The content frame changes at once, outside the bar's animation.
    layoutContent();
}

}
