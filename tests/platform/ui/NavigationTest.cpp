/*
 * Tests a navigation controller's stack, its bar, bar button items and tab bar hiding. Each test
 * runs on a fixture with a key window and a virtual clock, so animated transitions end only when
 * `advance` moves time past `TransitionDuration`. Stack checks cover which controllers own views
 * in the navigation view, and parent links after pushes and pops. Bar checks cover back button
 * titles, appearance defaults, hiding, layout of custom and image items, and long titles. Taps are
 * sent through the window at points converted to window coordinates, so hit testing runs as it
 * would for a real touch.
 */
#include "platform/rx/Command.h"
#include "platform/rx/Subject.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// `SetUp` gives each test a key window, so a controller set as root gets its views attached and
// laid out.
class NavigationTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        window = Window::create();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The push hook is static, so it is cleared here; otherwise a hook installed by one test
        // would still answer pushes in later tests. The root controller is detached before the
        // window is released.
        NavigationController::setShouldPushItemHook(nullptr);
        window->setRootViewController(nullptr);
        window.reset();
        VirtualClockFixture::TearDown();
    }
    // Each call makes a new controller with its title set, so equal titles still give distinct
    // stack entries.
    static std::shared_ptr<ViewController> screen(const std::string& title)
    {
        auto vc = ViewController::create();
        vc->setTitle(title);
        return vc;
    }
    std::shared_ptr<Window> window;
};

}

TEST_F(NavigationTest, StackOperations)
{
    auto a = screen("A"), b = screen("B"), c = screen("C"), d = screen("D");
    auto nav = NavigationController::create(a);
    window->setRootViewController(nav);
    // The first push is not animated, so B's view is in place at once, before the animated pushes.
    nav->pushViewController(b, false);
    nav->pushViewController(c, true);
    // A push while one is in flight finishes the first.
    nav->pushViewController(d, true);
    EXPECT_EQ(nav->viewControllers(), (std::vector { a, b, c, d }));
    // The first push has ended: B's view left; C's view leaves as D's transition ends.
    EXPECT_EQ(b->view()->superview(), nullptr);
    // While D's animated push runs, C's view stays in the navigation view. It leaves only after
    // the clock advances.
    EXPECT_EQ(c->view()->superview(), nav->view());
    advance(ViewController::TransitionDuration);
    EXPECT_EQ(c->view()->superview(), nullptr);
    EXPECT_EQ(d->view()->superview(), nav->view());
    EXPECT_EQ(nav->navigationBar()->topItem(), d->navigationItem());
    // The bar holds one navigation item per stacked controller, from A to D.
    EXPECT_EQ(nav->navigationBar()->items().size(), 4u);

    // Pushing a controller already in the stack changes nothing.
    nav->pushViewController(b, false);
    EXPECT_EQ(nav->viewControllers().size(), 4u);

    // A pop returns the removed controller and clears its parent link.
    EXPECT_EQ(nav->popViewController(false), d);
    EXPECT_EQ(d->parentViewController(), nullptr);
    // The controllers above the target come back bottom first; the target itself stays.
    EXPECT_EQ(nav->popToViewController(a, false), (std::vector { b, c }));
    EXPECT_EQ(nav->topViewController(), a);
    // The root cannot be popped: the result is null and the stack keeps A.
    EXPECT_EQ(nav->popViewController(false), nullptr);
    // D is no longer in the stack, so popping to it returns nothing and leaves the stack as it
    // was.
    EXPECT_TRUE(nav->popToViewController(d, false).empty());

    // Replacing the stack drops A's parent link even though A was never popped.
    nav->setViewControllers({ b, c }, false);
    EXPECT_EQ(nav->viewControllers(), (std::vector { b, c }));
    EXPECT_EQ(a->parentViewController(), nullptr);
    EXPECT_EQ(nav->popToRootViewController(false), (std::vector { c }));
    EXPECT_EQ(b->view()->superview(), nav->view());
    // After the pop to the root, the bar's items are rebuilt to match the stack: only B's item.
    EXPECT_EQ(nav->navigationBar()->items(), (std::vector { b->navigationItem() }));

    // The back button pops.
    nav->pushViewController(c, false);
    // The back button pops with an animation, so the stack is checked only after the transition
    // time.
    nav->navigationBar()->tapBackButton();
    advance(ViewController::TransitionDuration);
    EXPECT_EQ(nav->viewControllers(), (std::vector { b }));
}

TEST_F(NavigationTest, BackButtonTitles)
{
    struct Case {
        const char* name;
        // Each case prepares the screen below before it goes into a controller, and the expected
        // value is the back title shown for the screen above it.
        std::function<void(ViewController& below)> prepare;
        std::optional<std::string> expected;
    };
    // The back title comes from the back item of the screen below if it has one, even an empty
    // one. Otherwise it is the screen's title, or "Back" when that title is empty. No title at all
    // is reported as nullopt.
    const Case cases[] = {
        { "title of the screen below", [](ViewController&) {}, "A" },
        { "back item's title wins", [](ViewController& v) { v.navigationItem()->setBackBarButtonItem(BarButtonItem::create("Return")); }, "Return" },
        { "empty back title allowed", [](ViewController& v) { v.navigationItem()->setBackBarButtonItem(BarButtonItem::create("")); }, "" },
        { "untitled screen below", [](ViewController& v) { v.setTitle(""); }, "Back" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto below = screen("A");
        c.prepare(*below);
        auto nav = NavigationController::create(below);
        nav->view();
        nav->pushViewController(screen("B"), false);
        EXPECT_EQ(nav->navigationBar()->backButtonTitle(), c.expected);
    }

    // The hook answers for every push and may set the back item of the screen below; the root
    // alone gets no back button.
    int asked = 0;
    // Installed before the controller exists; the stack passed in is the controller's own.
    NavigationController::setShouldPushItemHook([&](NavigationController& nav, NavigationBar&, const std::shared_ptr<NavigationItem>&) {
        ++asked;
        auto& stack = nav.viewControllers();
        // The guard only reaches the screen below once the stack has two entries.
        if (stack.size() >= 2)
            stack[stack.size() - 2]->navigationItem()->setBackBarButtonItem(BarButtonItem::create(""));
        return true;
    });
    auto nav = NavigationController::create(screen("Root"));
    EXPECT_EQ(nav->navigationBar()->backButtonTitle(), std::nullopt);
    nav->pushViewController(screen("Next"), false);
    // One push gives one call, so creating the controller with its root did not ask the hook.
    EXPECT_EQ(asked, 1);
    // The title is "" and not "Root". So when the hook ran, the stack already held both screens,
    // and the hook's back item on the root was used.
    EXPECT_EQ(nav->navigationBar()->backButtonTitle(), "");

    // A top item that hides the back button shows none.
    nav->topViewController()->navigationItem()->setHidesBackButton(true);
    // Hiding the back button on the top item turns the title into nullopt, the same as when there
    // is no screen below.
    EXPECT_EQ(nav->navigationBar()->backButtonTitle(), std::nullopt);
}

TEST_F(NavigationTest, FreeStandingBarAndDelegateRefusal)
{
    // A delegate that refuses every push.
    struct Refuser : NavigationBarDelegate {
        bool shouldPushItem(NavigationBar&, const std::shared_ptr<NavigationItem>&) override { return false; }
    };
    // A bar used on its own, with no navigation controller, still shows its top item's title.
    auto bar = NavigationBar::create();
    bar->pushNavigationItem(NavigationItem::create("Title"), false);
    EXPECT_EQ(bar->titleLabel()->text(), "Title");
    EXPECT_FALSE(bar->backButtonTitle());
    auto refuser = std::make_shared<Refuser>();
    bar->setDelegate(refuser);
    // A refused push returns false and leaves the single item in place.
    EXPECT_FALSE(bar->pushNavigationItem(NavigationItem::create("Other"), false));
    EXPECT_EQ(bar->items().size(), 1u);

    // The hairline is an image view at most a point high, found depth first.
    std::function<std::shared_ptr<View>(const std::shared_ptr<View>&)> find = [&](const std::shared_ptr<View>& v) -> std::shared_ptr<View> {
        if (std::dynamic_pointer_cast<ImageView>(v) && v->bounds().height() <= 1.0)
            return v;
        for (auto& sub : v->subviews())
            if (auto found = find(sub))
                return found;
        return nullptr;
    };
    EXPECT_EQ(find(bar), bar->hairlineImageView());
}

TEST_F(NavigationTest, BarHidingAndAppearanceDefaults)
{
    // A copy of the shared appearance, put back after the controller is made so later tests start
    // from the same appearance.
    auto saved = NavigationBar::appearance();
    NavigationBar::appearance().barTintColor = gfx::Color::black();
    gfx::TextAttributes title;
    title.font = gfx::Font::systemFontOfSize(20);
    NavigationBar::appearance().titleTextAttributes = title;
    auto nav = NavigationController::create(screen("A"));
    // The appearance is restored right after creation, yet the bar keeps the black tint and the
    // 20-point font. So the bar takes the appearance when it is created.
    NavigationBar::appearance() = saved;
    EXPECT_EQ(nav->navigationBar()->barTintColor(), gfx::Color::black());
    EXPECT_EQ(nav->navigationBar()->titleLabel()->font().pointSize(), 20);
    // A bar made after the restore has no tint, so the saved appearance sets none.
    EXPECT_FALSE(NavigationBar::create()->barTintColor());

    window->setRootViewController(nav);
    // With an opaque bar, the top screen's view starts below the bar: y is 0 when the bar is
    // hidden and `NavigationBar::Height` when it is shown.
    nav->navigationBar()->setTranslucent(false);
    // An animated hide reports the controller as hidden at once, but the bar view stays visible
    // until the transition ends.
    nav->setNavigationBarHidden(true, true);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_FALSE(nav->navigationBar()->isHidden());
    advance(ViewController::TransitionDuration);
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    EXPECT_EQ(nav->topViewController()->view()->frame().y(), 0);
    // An unanimated show takes effect at once, moving the view back down.
    nav->setNavigationBarHidden(false, false);
    EXPECT_FALSE(nav->navigationBar()->isHidden());
    EXPECT_EQ(nav->topViewController()->view()->frame().y(), NavigationBar::Height);
}

TEST_F(NavigationTest, HidesBottomBarWhenPushedHidesAndRestoresTheTabBar)
{
    auto root = screen("Root");
    auto nav = NavigationController::create(root);
    auto tabs = TabBarController::create();
    tabs->setViewControllers({ nav, screen("Other") });
    window->setRootViewController(tabs);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    // The navigation view's height while the tab bar shows; used later to check the restore.
    double withBar = nav->view()->frame().height();

    auto detail = screen("Detail");
    detail->setHidesBottomBarWhenPushed(true);
    // The tab bar hides as soon as the animated push starts, and the navigation view grows into
    // the freed space.
    nav->pushViewController(detail, true);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_GT(nav->view()->frame().height(), withBar);
    // A screen pushed above one that hides the bar keeps it hidden.
    nav->pushViewController(screen("Deeper"), false);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    // The tab bar returns only after the animated pop to the root finishes, and the height comes
    // back to exactly its earlier value.
    nav->popToRootViewController(true);
    advance(ViewController::TransitionDuration);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    EXPECT_EQ(nav->view()->frame().height(), withBar);
}

TEST_F(NavigationTest, BarButtonItemBoundToCommand)
{
    auto enabled = rx::Subject<bool>::create();
    int runs = 0;
    // The command's enabled state comes from the subject. Its work counts runs and returns an
    // empty signal.
    auto command = rx::Command<>::create(enabled->signal(), [&](const fnd::Value&) {
        ++runs;
        return rx::Signal<fnd::Value>::empty();
    });
    int actions = 0;
    auto item = BarButtonItem::create(BarButtonSystemItem::Done, [&](BarButtonItem&) { ++actions; });
    item->setCommand(command);
    // The subject has sent no value yet, and the bound item still reports enabled.
    EXPECT_TRUE(item->isEnabled());
    enabled->sendNext(false);
    EXPECT_FALSE(item->isEnabled());
    // A tap on a disabled item runs neither the command nor the item's own action.
    item->tap();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(actions, 0);
    enabled->sendNext(true);
    EXPECT_TRUE(item->isEnabled());

    // Shown on a bar, a touch on its view taps it.
    auto vc = screen("A");
    vc->navigationItem()->setRightBarButtonItem(item);
    auto nav = NavigationController::create(vc);
    window->setRootViewController(nav);
    auto views = nav->navigationBar()->barButtonViews();
    ASSERT_EQ(views.size(), 1u);
    // The item view's bounds are converted to window coordinates, so the tap is sent to the window
    // at the view's centre.
    auto frame = views[0]->convertRectToView(views[0]->bounds(), nullptr);
    window->tap({ frame.x() + frame.width() / 2, frame.y() + frame.height() / 2 });
    // One touch runs the bound command and the item's action once each.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(actions, 1);

    // Unbinding enables the item again even if the Command was disabled.
    enabled->sendNext(false);
    item->setCommand(nullptr);
    EXPECT_TRUE(item->isEnabled());
}

TEST_F(NavigationTest, BarShowsCustomViewsAsTheyAreAndImagesAtTheirSize)
{
    auto root = screen("A"), pushed = screen("B");
    auto nav = NavigationController::create(root);
    window->setRootViewController(nav);
    // A plain 60 x 30 view used as a custom item.
    auto custom = View::create({ 0, 0, 60, 30 });
    int taps = 0;
    // A 22 x 22 image item; the tap counter shows that its view takes touches.
    auto imageItem = BarButtonItem::create(gfx::Image::withColor(gfx::Color::black(), { 22, 22 }), BarButtonItemStyle::Plain,
        [&](BarButtonItem&) { ++taps; });
    pushed->navigationItem()->setLeftBarButtonItem(BarButtonItem::createWithCustomView(custom));
    pushed->navigationItem()->setRightBarButtonItem(imageItem);
    nav->pushViewController(pushed, false);
    auto bar = nav->navigationBar();
    // The layout is forced, so the frames below reflect the pushed screen's items.
    bar->layoutIfNeeded();

    auto views = bar->barButtonViews();
    ASSERT_EQ(views.size(), 2u);
    // The custom view itself is placed in the bar, left item first, at its own 60 x 30 size.
    EXPECT_EQ(views[0], custom);
    EXPECT_EQ(custom->superview(), bar);
    EXPECT_EQ(custom->frame().size, (gfx::Size { 60, 30 }));
    // It takes the back button's place at the left end, inside the content area under the
    // status bar.
    EXPECT_FALSE(bar->backButtonView());
    EXPECT_LT(custom->frame().minX(), 20);
    EXPECT_GE(custom->frame().minY(), NavigationBar::StatusBarHeight);
    EXPECT_LE(custom->frame().maxY(), NavigationBar::Height);
    // The image item sits at the right end, its image at its own size.
    EXPECT_GT(views[1]->frame().minX(), 375 - 60);
    EXPECT_LE(views[1]->frame().maxX(), 375);
    // The item is exactly as wide as its image.
    EXPECT_EQ(views[1]->frame().width(), 22);
    auto frame = views[1]->convertRectToView(views[1]->bounds(), nullptr);
    window->tap({ frame.midX(), frame.midY() });
    EXPECT_EQ(taps, 1);
}

TEST_F(NavigationTest, ALongTitleTakesTheBackTitlesRoomAndShowsWhole)
{
    auto nav = NavigationController::create(screen("首页促销活动"));
    window->setRootViewController(nav);
    // A title long enough to need the room the back title would take, with a right item narrowing
    // the space further.
    auto activity = screen("休闲食品满200减20元大促销");
    activity->navigationItem()->setRightBarButtonItem(BarButtonItem::create("筛选"));
    nav->pushViewController(activity, false);
    // Layout runs from the window down, so the bar's subviews have their final frames.
    window->layoutIfNeeded();
    auto bar = nav->navigationBar();
    auto title = bar->titleLabel();
    auto back = bar->backButtonView();
    ASSERT_TRUE(back);
    // Measured with no size limit, the title needs exactly its frame width, so no text is cut.
    EXPECT_DOUBLE_EQ(title->frame().width(), title->sizeThatFits({ 0, 0 }).width) << "the title is not cut";
    EXPECT_GE(title->frame().minX(), back->frame().maxX()) << "nor laid over the back arrow";
    // Under 30 points means the back button shows its arrow without the root's title.
    EXPECT_LT(back->frame().width(), 30) << "the arrow alone";
    // Checked without advancing the clock, so the stack shrinks at the tap itself.
    bar->tapBackButton();
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "and it still goes back";

    // A short title leaves the back title where it is.
    nav->pushViewController(screen("活动"), false);
    window->layoutIfNeeded();
    // With a short title, the back button is wide enough to show the title of the screen below
    // next to its arrow.
    EXPECT_GT(bar->backButtonView()->frame().width(), 60);
    EXPECT_GE(bar->titleLabel()->frame().minX(), bar->backButtonView()->frame().maxX());
}
