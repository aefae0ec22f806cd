/*
 * Checks the view-controller layer: lifecycle callback order across transitions, lazy view
 * loading, presentation rules, parent/child links, status-bar resolution and setting properties by
 * key. Recorder subclasses append "<name>.<call>" strings to one shared log, so a test can compare
 * the exact order of callbacks that an operation produces. The fixture gives each test a key,
 * visible window and clears its root before releasing it. Animated transitions only complete when
 * advance moves the virtual clock past ViewController::TransitionDuration.
 */
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

using Log = std::vector<std::string>;

// Writes every lifecycle call as "<name>.<call>".
class Recorder : public ViewController {
public:
    // The name prefixes every entry, so several recorders can write into one log and still be told
    // apart; every call in this file passes a log made with make_shared.
    static std::shared_ptr<Recorder> create(std::string name, std::shared_ptr<Log> log)
    {
        std::shared_ptr<Recorder> vc(new Recorder);
        vc->m_name = std::move(name);
        vc->m_log = std::move(log);
        return vc;
    }
    // Logging from the destructor lets a case see when a popped or dismissed controller is really
    // released, as in "B.dealloc" closing the pop list. The recorder holds the log by shared_ptr,
    // so the log outlives it.
    ~Recorder() override { add("dealloc"); }
    void viewDidLoad() override { add("didLoad"); }
    void viewWillAppear(bool) override { add("willAppear"); }
    void viewDidAppear(bool) override { add("didAppear"); }
    void viewWillDisappear(bool) override { add("willDisappear"); }
    void viewDidDisappear(bool) override { add("didDisappear"); }

private:
    // Builds entries such as "A.willAppear", which the expected lists in the cases table are
    // written against.
    void add(const char* what) { m_log->push_back(m_name + "." + what); }
    std::string m_name;
    std::shared_ptr<Log> m_log;
};

class ControllerTest : public VirtualClockFixture {
protected:
    // Each test gets a window that is already key and visible, so setRootViewController puts
    // controllers on screen and the appearance callbacks fire at once.
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        window = Window::create();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The root is cleared while the window still exists, so the controller tree is detached
        // before the window is released and before the base fixture tears down the clock.
        window->setRootViewController(nullptr);
        window.reset();
        VirtualClockFixture::TearDown();
    }
    std::shared_ptr<Window> window;
};

}

// One table: each case builds a shown scene, runs one operation (animated or not), lets the
// clock pass the transition and compares the calls made from the operation on.
TEST_F(ControllerTest, LifecycleOrderAcrossTransitions)
{
    // One table row: a scene builder, the full log expected after the clock runs, and how many of
    // those entries must already be present straight after the operation.
    struct Case {
        const char* name;
        bool animated;
        // Builds the scene on the window and returns the operation.
        std::function<std::function<void()>(Window&, const std::shared_ptr<Log>&)> setUp;
        // Every call from the operation onwards, in order, including calls made only once the
        // transition finishes.
        Log expected;
        // Calls that must not have happened before the clock passes the transition.
        std::size_t beforeClock;
    };
    // Scene: a navigation stack rooted at A, shown on the window; the operation pushes B with
    // animation. The closure captures nav so the stack stays alive after setUp returns.
    auto pushCase = [](Window& window, const std::shared_ptr<Log>& log) -> std::function<void()> {
        auto nav = NavigationController::create(Recorder::create("A", log));
        window.setRootViewController(nav);
        return [nav, log] { nav->pushViewController(Recorder::create("B", log), true); };
    };
    auto pushCaseNoAnim = [](Window& window, const std::shared_ptr<Log>& log) -> std::function<void()> {
        auto nav = NavigationController::create(Recorder::create("A", log));
        window.setRootViewController(nav);
        return [nav, log] { nav->pushViewController(Recorder::create("B", log), false); };
    };
    // Takes the animation flag and returns a scene builder. B is pushed without animation during
    // setUp so it is fully on screen, and its load and appear calls are cleared from the log
    // before the pop is measured.
    auto popCase = [](bool animated) {
        return [animated](Window& window, const std::shared_ptr<Log>& log) -> std::function<void()> {
            auto nav = NavigationController::create(Recorder::create("A", log));
            window.setRootViewController(nav);
            nav->pushViewController(Recorder::create("B", log), false);
            // The closure keeps nav but not B, which was created inline, so the test itself holds
            // no reference that could keep B from being logged as dealloc after the pop.
            return [nav, animated] { nav->popViewController(animated); };
        };
    };
    // Here A is the window's root itself, with no container, and the operation presents B over it
    // with animation.
    auto presentCase = [](Window& window, const std::shared_ptr<Log>& log) -> std::function<void()> {
        auto a = Recorder::create("A", log);
        window.setRootViewController(a);
        return [a, log] { a->presentViewController(Recorder::create("B", log), true); };
    };
    // B is presented without animation during setUp, so only the dismissal's calls remain in the
    // log after it is cleared.
    auto dismissCase = [](Window& window, const std::shared_ptr<Log>& log) -> std::function<void()> {
        auto a = Recorder::create("A", log);
        window.setRootViewController(a);
        a->presentViewController(Recorder::create("B", log), false);
        return [a] { a->dismissViewController(true); };
    };
    // B is not the selected tab when the scene is built, so tapping tab 1 makes B load first,
    // which is why "B.didLoad" leads the expected list.
    auto tabCase = [](Window& window, const std::shared_ptr<Log>& log) -> std::function<void()> {
        auto tabs = TabBarController::create();
        tabs->setViewControllers({ Recorder::create("A", log), Recorder::create("B", log) });
        window.setRootViewController(tabs);
        return [tabs] { tabs->tapTab(1); };
    };

    // beforeClock counts the leading entries that happen synchronously. For the animated push, 3
    // means B.didLoad, A.willDisappear and B.willAppear run at once, while A.didDisappear and
    // B.didAppear wait for the clock. Pop and dismiss have only the two "will" calls up front, and
    // every non-animated row uses 5, the whole list.
    const Case cases[] = {
        { "push", true, pushCase, { "B.didLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear" }, 3 },
        { "push without animation", false, pushCaseNoAnim, { "B.didLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear" }, 5 },
        { "pop", true, popCase(true), { "B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear", "B.dealloc" }, 2 },
        { "pop without animation", false, popCase(false), { "B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear", "B.dealloc" }, 5 },
        { "present", true, presentCase, { "B.didLoad", "A.willDisappear", "B.willAppear", "B.didAppear", "A.didDisappear" }, 3 },
        { "dismiss", true, dismissCase, { "B.willDisappear", "A.willAppear", "A.didAppear", "B.didDisappear", "B.dealloc" }, 2 },
        { "tab switch", false, tabCase, { "B.didLoad", "B.willAppear", "A.willDisappear", "A.didDisappear", "B.didAppear" }, 5 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto log = std::make_shared<Log>();
        // setUp builds the scene and may already write load and appear calls; clearing right after
        // keeps only what the operation itself causes.
        auto operation = c.setUp(*window, log);
        log->clear();
        operation();
        // Drops the closure's captured controllers and log reference before the clock runs, so the
        // captures cannot keep any controller alive past the transition.
        operation = nullptr;
        // Copied before advancing, because the same log keeps growing once the clock passes the
        // transition.
        Log before = *log;
        EXPECT_EQ(before.size(), c.beforeClock);
        // The extra 0.01 puts the clock strictly past the transition's end instead of exactly on
        // it.
        advance(ViewController::TransitionDuration + 0.01);
        EXPECT_EQ(*log, c.expected);
        // Clearing the root and draining the main run loop tears the scene down within this case,
        // so its disappear and dealloc calls land in this case's log, which is then discarded, and
        // not in the next case's log.
        window->setRootViewController(nullptr);
        dispatch::RunLoop::main().runUntilIdle();
    }
}

TEST_F(ControllerTest, ViewLoadsLazilyAndWindowRootAppears)
{
    auto log = std::make_shared<Log>();
    auto a = Recorder::create("A", log);
    // Creating a controller does not load its view; loading waits until the controller is placed
    // in a window.
    EXPECT_FALSE(a->isViewLoaded());
    EXPECT_TRUE(log->empty());
    window->setRootViewController(a);
    EXPECT_TRUE(a->isViewLoaded());
    EXPECT_EQ(a->view()->superview(), window);
    EXPECT_EQ(*log, (Log { "A.didLoad", "A.willAppear", "A.didAppear" }));

    // Replacing the root makes the old one disappear.
    auto b = Recorder::create("B", log);
    log->clear();
    window->setRootViewController(b);
    // On replacement the new root loads first, then the will-calls of both controllers come before
    // their did-calls, and the old view is taken out of the window.
    EXPECT_EQ(*log, (Log { "B.didLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear" }));
    EXPECT_EQ(a->view()->superview(), nullptr);
}

TEST_F(ControllerTest, PresentationLinksAndRefusals)
{
    auto root = ViewController::create();
    auto offWindow = ViewController::create();
    auto first = ViewController::create();
    auto second = ViewController::create();

    // Not in a window: refused.
    EXPECT_FALSE(offWindow->presentViewController(first, false));
    // A refused presentation leaves no link behind.
    EXPECT_EQ(offWindow->presentedViewController(), nullptr);

    window->setRootViewController(root);
    bool completed = false;
    // The completion block runs only once the clock reaches the end of the transition; until then
    // the presented controller reports isBeingPresented.
    EXPECT_TRUE(root->presentViewController(first, true, [&] { completed = true; }));
    EXPECT_TRUE(first->isBeingPresented());
    EXPECT_FALSE(completed);
    advance(ViewController::TransitionDuration);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(first->isBeingPresented());
    EXPECT_EQ(root->presentedViewController(), first);
    EXPECT_EQ(first->presentingViewController(), root);

    // A second presentation from the same controller is refused.
    EXPECT_FALSE(root->presentViewController(second, false));

    // Presenting from a child goes through its top ancestor.
    first->dismissViewController(false);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    auto nav = NavigationController::create(ViewController::create());
    window->setRootViewController(nav);
    // Presenting from nav's top child is recorded on nav as the presenter, and nav's
    // visibleViewController then reports the presented controller.
    EXPECT_TRUE(nav->topViewController()->presentViewController(second, false));
    EXPECT_EQ(second->presentingViewController(), nav);
    EXPECT_EQ(nav->visibleViewController(), second);

    // Dismissing a chain removes the inner one too.
    auto third = ViewController::create();
    EXPECT_TRUE(second->presentViewController(third, false));
    // Dismissing from the bottom of a chain (nav presents second, second presents third) clears
    // every link and removes the inner view as well.
    nav->dismissViewController(false);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(second->presentedViewController(), nullptr);
    EXPECT_EQ(third->view()->superview(), nullptr);
}

TEST_F(ControllerTest, ChildrenAndLookups)
{
    struct Child : ViewController {
        std::vector<std::string> moves;
        void willMoveToParentViewController(const std::shared_ptr<ViewController>& p) override { moves.push_back(p ? "will:parent" : "will:none"); }
        void didMoveToParentViewController(const std::shared_ptr<ViewController>& p) override { moves.push_back(p ? "did:parent" : "did:none"); }
    };
    auto child = std::make_shared<Child>();
    auto parent = ViewController::create();
    // addChildViewController logs "will:parent" by itself; didMove and willMove(nullptr) are
    // called by hand, and removeFromParentViewController adds "did:none", which together give the
    // four entries checked below.
    parent->addChildViewController(child);
    EXPECT_EQ(child->parentViewController(), parent);
    child->didMoveToParentViewController(parent);
    child->willMoveToParentViewController(nullptr);
    child->removeFromParentViewController();
    EXPECT_TRUE(parent->childViewControllers().empty());
    EXPECT_EQ(child->moves, (std::vector<std::string> { "will:parent", "did:parent", "will:none", "did:none" }));

    auto screen = ViewController::create();
    auto nav = NavigationController::create(screen);
    auto tabs = TabBarController::create();
    tabs->setViewControllers({ nav });
    // screen finds both containers above it, nav directly and tabs through nav, while parent,
    // which has no navigation controller above it, gets null.
    EXPECT_EQ(screen->navigationController(), nav);
    EXPECT_EQ(screen->tabBarController(), tabs);
    EXPECT_EQ(parent->navigationController(), nullptr);
}

TEST_F(ControllerTest, StatusBarIsDecidedByTheTopController)
{
    struct Styled : ViewController {
        StatusBarStyle style { StatusBarStyle::Default };
        bool hidden { false };
        StatusBarStyle preferredStatusBarStyle() const override { return style; }
        bool prefersStatusBarHidden() const override { return hidden; }
    };
    auto root = std::make_shared<Styled>();
    auto top = std::make_shared<Styled>();
    top->style = StatusBarStyle::LightContent;
    top->hidden = true;
    auto nav = NavigationController::create(root);
    auto tabs = TabBarController::create();
    tabs->setViewControllers({ nav });
    window->setRootViewController(tabs);
    // With only root in the stack, root's Default style is the one reported for the window.
    EXPECT_EQ(ViewController::statusBarStyle(*window), StatusBarStyle::Default);
    nav->pushViewController(top, false);
    EXPECT_EQ(ViewController::statusBarStyle(*window), StatusBarStyle::LightContent);
    EXPECT_TRUE(ViewController::isStatusBarHidden(*window));
    // setNeedsStatusBarAppearanceUpdate is checked by a global counter rising by exactly one per
    // call.
    int before = ViewController::statusBarUpdateCount();
    top->setNeedsStatusBarAppearanceUpdate();
    EXPECT_EQ(ViewController::statusBarUpdateCount(), before + 1);
}

TEST_F(ControllerTest, PropertiesCanBeSetByKey)
{
    // The registry builds a controller from a class name string, and its property table exposes
    // setters that take a generic fnd::Value; the setter returns true when it accepted the value.
    auto vc = fnd::ClassRegistry::shared().create<ViewController>("ViewController");
    ASSERT_TRUE(vc);
    auto* table = fnd::ClassRegistry::shared().propertyTable("ViewController");
    ASSERT_TRUE(table);
    auto* property = table->property("hidesBottomBarWhenPushed");
    ASSERT_TRUE(property);
    EXPECT_TRUE(property->setter(*vc, fnd::Value(true)));
    EXPECT_TRUE(vc->hidesBottomBarWhenPushed());
}
