#pragma once

#include "platform/foundation/Properties.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/LayoutGuide.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class NavigationController;
class NavigationItem;
class ScrollView;
class Storyboard;
class StoryboardSegue;
class TabBarController;
class TabBarItem;
class Window;

namespace detail {
class Transition;
}

enum class StatusBarStyle { Default, LightContent };
// FullScreen covers the presenter, which disappears; OverFullScreen lays the presented view
// over it and the presenter stays on screen (alerts).
enum class ModalPresentationStyle { FullScreen, OverFullScreen };
// Edges of a screen, combined as flags.
enum RectEdge : unsigned { RectEdgeNone = 0, RectEdgeTop = 1, RectEdgeLeft = 2, RectEdgeBottom = 4, RectEdgeRight = 8, RectEdgeAll = 15 };

// Manages one screen's view: loads it lazily, hears when it appears and disappears, and holds
// the items that bars show for it. Containers (navigation and tab bar controllers) hold their
// screens as children; a controller may present another over itself.
//
// Content under bars. The status bar lies over the top 20 points of the window; a navigation
// controller's bar and a tab bar controller's bar lie over their children. A container lays a
// child's view under its bar when the child's edgesForExtendedLayout holds that edge and the bar
// is translucent (or the child's extendedLayoutIncludesOpaqueBars is set); else the view starts
// below the navigation bar / ends above the tab bar. On each layout pass of its view a controller
// learns how much of it is covered (coveredInsets): its top and bottom layout guides take those
// heights, and, with automaticallyAdjustsScrollViewInsets, its first scroll view (the view
// itself, else its first subview that is a scroll view) gets the covered part of its own frame
// added to its content and scroll-indicator insets (only the change since the last pass, so
// that insets the screen sets itself are kept; a scroll view resting at its top stays there).
// Showing, hiding or restyling a bar lays the screens out again.
//
// Lifecycle calls keep the platform's order: a push or pop sends the old top viewWillDisappear,
// the new top viewWillAppear, then the old top viewDidDisappear and the new top viewDidAppear;
// a full-screen presentation or dismissal sends the covered controller's "will" first and its
// "did" last. Animated transitions last TransitionDuration on the clock; others end at once.
class ViewController : public Responder {
    CM_PROPERTIES(ViewController, Responder,
        (accessor, std::string, title, setTitle),
        (accessor, bool, hidesBottomBarWhenPushed, setHidesBottomBarWhenPushed));

public:
    static constexpr double TransitionDuration = 0.3;

    static std::shared_ptr<ViewController> create();
    ~ViewController() override;

    std::shared_ptr<ViewController> sharedController() { return std::static_pointer_cast<ViewController>(shared_from_this()); }

    // The view, loaded on first use: loadView() then viewDidLoad().
    const std::shared_ptr<View>& view();
    bool isViewLoaded() const { return m_view != nullptr; }
    // Setting a view before the first use skips loadView (viewDidLoad still runs on first use).
    void setView(std::shared_ptr<View>);

    virtual void loadView();
    virtual void viewDidLoad() { }
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    // Called around each layout pass of the root view (when it needed layout).
    virtual void viewWillLayoutSubviews() { }
    virtual void viewDidLayoutSubviews() { }

    // Also the navigation item's and the tab bar item's title.
    std::string title() const { return m_title; }
    void setTitle(std::string);
    const std::shared_ptr<NavigationItem>& navigationItem();
    const std::shared_ptr<TabBarItem>& tabBarItem();
    void setTabBarItem(std::shared_ptr<TabBarItem>);
    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBarWhenPushed; }
    void setHidesBottomBarWhenPushed(bool);

    // Content under bars (see above); by default the view extends to every edge, opaque bars
    // are not extended under, and the first scroll view's insets are adjusted.
    unsigned edgesForExtendedLayout() const { return m_edgesForExtendedLayout; }
    void setEdgesForExtendedLayout(unsigned edges);
    bool extendedLayoutIncludesOpaqueBars() const { return m_extendedLayoutIncludesOpaqueBars; }
    void setExtendedLayoutIncludesOpaqueBars(bool);
    bool automaticallyAdjustsScrollViewInsets() const { return m_automaticallyAdjustsScrollViewInsets; }
    void setAutomaticallyAdjustsScrollViewInsets(bool);
    // The guides, made (and put into the view) on first use; usable from a scene's view loader.
    const std::shared_ptr<LayoutGuide>& topLayoutGuide();
    const std::shared_ptr<LayoutGuide>& bottomLayoutGuide();
    // How much of the view the status bar and the containers' bars cover at its top and bottom,
    // as of the view's last layout pass.
    gfx::EdgeInsets coveredInsets() const { return m_coveredInsets; }
    // The same for a child whose view lies in this controller's view: the covered parts of this
    // view (with this controller's own bars) where the child's view overlaps them.
    virtual gfx::EdgeInsets coveredInsetsForChild(const ViewController& child) const;
    // Lays the view out again on the next pass, with the covered parts asked anew.
    void setNeedsCoveredInsetsUpdate();
    // The parts of this controller's view that its own bars (and those over it) cover; a
    // container adds its bars to coveredInsets().
    virtual gfx::EdgeInsets barCoveredInsets() const { return m_coveredInsets; }

    // Presentation. Refused (false, completion not run) when this controller's top ancestor is
    // already presenting, is not in a window, or the controller is already shown somewhere.
    bool presentViewController(std::shared_ptr<ViewController>, bool animated, std::function<void()> completion = {});
    // Dismisses what this controller (or its top ancestor) presents, else this controller
    // itself when it is presented; the completion runs once the dismissal has ended.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const;
    std::shared_ptr<ViewController> presentingViewController() const;
    bool isBeingPresented() const { return m_beingPresented; }
    bool isBeingDismissed() const { return m_beingDismissed; }
    ModalPresentationStyle modalPresentationStyle() const { return m_modalStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_modalStyle = style; }
    // Pushes when inside a navigation controller, else presents; both animated.
    void showViewController(std::shared_ptr<ViewController>, const std::shared_ptr<fnd::Object>& sender = nullptr);

    // Child controllers. addChildViewController sends the child willMoveToParentViewController;
    // the caller adds the view and then calls didMoveToParentViewController.
    // removeFromParentViewController sends didMoveToParentViewController(nullptr).
    void addChildViewController(const std::shared_ptr<ViewController>&);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(const std::shared_ptr<ViewController>& parent) { (void)parent; }
    virtual void didMoveToParentViewController(const std::shared_ptr<ViewController>& parent) { (void)parent; }
    std::shared_ptr<ViewController> parentViewController() const { return m_parent.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return m_children; }

    // The nearest enclosing navigation or tab bar controller (this one included).
    std::shared_ptr<NavigationController> navigationController();
    std::shared_ptr<TabBarController> tabBarController();

    // Status bar, asked of the controller on top: a navigation controller hands the question
    // to its top controller, a tab bar controller to its selected one.
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const { return nullptr; }
    virtual std::shared_ptr<ViewController> childViewControllerForStatusBarHidden() const { return nullptr; }
    void setNeedsStatusBarAppearanceUpdate();
    // What the window's controllers ask for now (the root, through full-screen presentations
    // and the status-bar children); Default and shown without a root controller.
    static StatusBarStyle statusBarStyle(const Window&);
    static bool isStatusBarHidden(const Window&);
    // Counts setNeedsStatusBarAppearanceUpdate calls (the status bar reads the values above).
    static int statusBarUpdateCount();

    // Storyboards: the one that made this controller, and its identifier there.
    std::shared_ptr<Storyboard> storyboard() const { return m_storyboard; }
    const std::string& storyboardIdentifier() const { return m_storyboardIdentifier; }
    // Runs the storyboard's segue of that identifier from this controller's scene: makes the
    // destination, calls prepareForSegue, then performs it. False when there is no such segue.
    bool performSegueWithIdentifier(const std::string& identifier, const std::shared_ptr<fnd::Object>& sender = nullptr);
    virtual void prepareForSegue(const std::shared_ptr<StoryboardSegue>&, const std::shared_ptr<fnd::Object>& sender)
    {
        (void)sender;
    }

    // Called right after every viewWillAppear that an appearance transition sends (every
    // controller, containers included), with the controller; null for none. Main thread only.
    using WillAppearObserver = std::function<void(ViewController&)>;
    static void setWillAppearObserver(WillAppearObserver);

    // Whether the view is on screen (after viewWillAppear, until viewWillDisappear).
    bool isAppearing() const { return m_appearState == AppearState::WillAppear || m_appearState == AppearState::Appeared; }

    // Responders: a controller's view hands on to it; it hands on to its view's superview.
    std::shared_ptr<Responder> nextResponder() const override;

    // Used by containers, storyboards and the window: begin sends the "will" call (and forwards
    // it to the children shown), end the matching "did" call. Repeated calls do nothing.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    void setStoryboard(std::shared_ptr<Storyboard>, std::string identifier);
    // Run inside loadView instead of making a plain view (storyboard scenes and nibs): gets a
    // white view of the screen's size to fill and connects outlets.
    void setViewLoader(std::function<void(ViewController&, View&)> loader) { m_viewLoader = std::move(loader); }

protected:
    ViewController();
    // Children that appear and disappear along with this controller; by default the children
    // whose views are inside this controller's view.
    virtual std::vector<std::shared_ptr<ViewController>> childrenForAppearance();
    // The covered parts of `inner`, a view inside this controller's view, given what covers
    // this view.
    gfx::EdgeInsets overlapOf(const View& inner, const gfx::EdgeInsets& covered) const;

private:
    friend class View;
    // Called by the view's layout pass: before it (the covered parts, the guides) and after the
    // subviews were placed (the first scroll view's insets).
    void updateCoveredInsets();
    void adjustScrollViewInsets();

    enum class AppearState { Disappeared, WillAppear, Appeared, WillDisappear };
    void performPresentation(const std::shared_ptr<ViewController>& presented, bool animated, std::function<void()> completion);
    void performDismissal(bool animated, std::function<void()> completion);
    std::shared_ptr<ViewController> topAncestor();
    static std::shared_ptr<ViewController> statusBarController(const Window&, bool forHidden);

    std::shared_ptr<View> m_view;
    bool m_viewDidLoadSent { false };
    std::string m_title;
    bool m_hidesBottomBarWhenPushed { false };
    std::shared_ptr<NavigationItem> m_navigationItem;
    std::shared_ptr<TabBarItem> m_tabBarItem;
    std::weak_ptr<ViewController> m_parent;
    std::vector<std::shared_ptr<ViewController>> m_children;
    std::shared_ptr<ViewController> m_presented;
    std::weak_ptr<ViewController> m_presenting;
    std::shared_ptr<detail::Transition> m_presentationTransition;
    ModalPresentationStyle m_modalStyle { ModalPresentationStyle::FullScreen };
    bool m_beingPresented { false };
    bool m_beingDismissed { false };
    AppearState m_appearState { AppearState::Disappeared };
    bool m_appearAnimated { false };
    std::vector<std::shared_ptr<ViewController>> m_forwarded;
    std::shared_ptr<Storyboard> m_storyboard;
    std::string m_storyboardIdentifier;
    std::function<void(ViewController&, View&)> m_viewLoader;
    unsigned m_edgesForExtendedLayout { RectEdgeAll };
    bool m_extendedLayoutIncludesOpaqueBars { false };
    bool m_automaticallyAdjustsScrollViewInsets { true };
    gfx::EdgeInsets m_coveredInsets;
    std::shared_ptr<LayoutGuide> m_topLayoutGuide;
    std::shared_ptr<LayoutGuide> m_bottomLayoutGuide;
    // The scroll view whose insets were adjusted, and by how much.
    std::weak_ptr<ScrollView> m_adjustedScrollView;
    gfx::EdgeInsets m_scrollViewAdjustment;
};

}
