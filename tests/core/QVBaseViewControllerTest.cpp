/*
 * Tests the base screen class against the storyboard, navigation and window layers. It covers
 * building a screen from a registered scene with a given view model, the back title a pushed
 * screen takes from the one below, and the custom segue choosing between push and present. It also
 * covers status-bar control passing to the top of a navigation stack and a header's content view
 * following its frame. The fixture registers a "Sample" storyboard with two scenes and one segue,
 * makes a key window and installs the back-title hook. TearDown undoes all of this, and the
 * virtual clock lets animated transitions be stepped.
 */
#include "core/QVBaseTableViewHeaderFooterView.h"
#include "core/QVBaseViewController.h"
#include "core/QVStoryboardSegue.h"
#include "core/UINavigationController+NavigationItemBackBtnTile.h"

#include "platform/ui/AutoresizingMask.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

namespace {

// A screen that makes a view model of its own while it is built, as some scenes do.
class QVSampleController : public QVBaseViewController {
    CM_PROPERTIES(QVSampleController, QVBaseViewController);

public:
    static std::shared_ptr<QVSampleController> create()
    {
        // The scene owns this view model before controllerWithViewModel replaces it. The
        // null-view-model check depends on it being non-null here.
        std::shared_ptr<QVSampleController> controller(new QVSampleController);
        controller->setViewModel(std::make_shared<QVBaseViewModel>());
        return controller;
    }
};

class QVTitledBackController : public QVBaseViewController {
    CM_PROPERTIES(QVTitledBackController, QVBaseViewController);

public:
    static std::shared_ptr<QVTitledBackController> create() { return std::shared_ptr<QVTitledBackController>(new QVTitledBackController); }
    // Sets the title shown on the back button of any screen pushed over this one.
    std::optional<std::string> navigationItemBackBarButtonTitle() const override { return std::string("我的"); }
};

class QVBaseViewControllerTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        // The factory goes through create(), so a storyboard-made instance already holds a view
        // model of its own.
        ui::Storyboard::registerScene("Sample", "QVSampleController", [] { return QVSampleController::create(); });
        ui::Storyboard::registerScene("Sample", "Plain", [] { return ui::ViewController::create(); });
        // The segue to "Plain" is Custom, so QVStoryboardSegue alone decides whether the
        // destination is pushed or presented.
        ui::Storyboard::registerSegue("Sample", "QVSampleController", "next", ui::StoryboardSegue::Kind::Custom, "Plain",
            [] { return QVStoryboardSegue::create(); });
        window = ui::Window::create();
        window->makeKeyAndVisible();
        // Installs the hook through which pushed screens take their back title. TearDown removes
        // it with setShouldPushItemHook(nullptr) so it cannot reach other tests.
        installNavigationItemBackBtnTile();
    }
    void TearDown() override
    {
        ui::NavigationController::setShouldPushItemHook(nullptr);
        // Detaching the root first releases the screens built during the test before their
        // storyboard is removed.
        window->setRootViewController(nullptr);
        window.reset();
        ui::Storyboard::removeStoryboard("Sample");
        VirtualClockFixture::TearDown();
    }

    // The back title the bar shows after pushing a screen over `below`.
    std::optional<std::string> backTitleOver(const std::shared_ptr<ui::ViewController>& below)
    {
        auto navigation = ui::NavigationController::create(below);
        window->setRootViewController(navigation);
        // Pushed without animation, so the bar shows the back title at once and no clock advance
        // is needed.
        navigation->pushViewController(ui::ViewController::create(), false);
        return navigation->navigationBar()->backButtonTitle();
    }

    std::shared_ptr<ui::Window> window;
};

}

CM_DEFINE_CLASS(QVSampleController)
CM_DEFINE_CLASS(QVTitledBackController)

TEST_F(QVBaseViewControllerTest, CreatedFromARegisteredStoryboardWithTheGivenViewModel)
{
    auto model = std::make_shared<QVBaseViewModel>();
    auto controller = QVBaseViewController::controllerWithViewModel(model, "Sample", "QVSampleController");
    ASSERT_TRUE(controller);
    EXPECT_TRUE(std::dynamic_pointer_cast<QVSampleController>(controller));
    EXPECT_EQ(controller->viewModel(), model);
    EXPECT_EQ(controller->storyboard()->name(), "Sample");
    EXPECT_EQ(controller->storyboardIdentifier(), "QVSampleController");

    // A null view model drops the one the scene made for itself.
    auto cleared = QVBaseViewController::controllerWithViewModel<QVSampleController>(nullptr, "Sample");
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->viewModel(), nullptr);
    // A directly created sample screen still has its own model, so the null seen above comes from
    // controllerWithViewModel.
    EXPECT_NE(QVSampleController::create()->viewModel(), nullptr);

    // A missing storyboard, an unknown identifier and a scene that is not a QVBaseViewController
    // subclass all give nullptr.
    EXPECT_EQ(QVBaseViewController::controllerWithViewModel(model, "Missing", "QVSampleController"), nullptr);
    EXPECT_EQ(QVBaseViewController::controllerWithViewModel(model, "Sample", "Nothing"), nullptr);
    EXPECT_EQ(QVBaseViewController::controllerWithViewModel(model, "Sample", "Plain"), nullptr);

    EXPECT_EQ(QVBaseViewController::initWithViewModel(model)->viewModel(), model);
}

TEST_F(QVBaseViewControllerTest, PushedScreensTakeTheirBackTitleFromTheScreenBelow)
{
    // A base screen with no title gives an empty back title rather than no title.
    EXPECT_EQ(backTitleOver(QVBaseViewController::create()), "");
    EXPECT_EQ(backTitleOver(QVTitledBackController::create()), "我的");
    auto plain = ui::ViewController::create();
    plain->setTitle("A");
    // A plain view controller, outside the base class, falls back to its own title.
    EXPECT_EQ(backTitleOver(plain), "A");

    // A stack of one: no back button is made.
    auto single = QVBaseViewController::create();
    window->setRootViewController(ui::NavigationController::create(single));
    EXPECT_EQ(single->navigationItem()->backBarButtonItem(), nullptr);
}

TEST_F(QVBaseViewControllerTest, TheSegueShowsPushingInANavigationControllerElsePresenting)
{
    auto storyboard = ui::Storyboard::storyboardWithName("Sample");
    auto source = storyboard->instantiateViewControllerWithIdentifier("QVSampleController");
    auto navigation = ui::NavigationController::create(source);
    window->setRootViewController(navigation);
    ASSERT_TRUE(source->performSegueWithIdentifier("next"));
    // The push finishes only after the virtual clock passes the transition duration. Before that
    // the stack would still hold one screen.
    advance(ui::ViewController::TransitionDuration);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(navigation->topViewController()->storyboardIdentifier(), "Plain");

    auto alone = storyboard->instantiateViewControllerWithIdentifier("QVSampleController");
    window->setRootViewController(alone);
    // With no navigation controller around the source, the same segue presents the destination
    // instead.
    ASSERT_TRUE(alone->performSegueWithIdentifier("next"));
    advance(ui::ViewController::TransitionDuration);
    ASSERT_TRUE(alone->presentedViewController());
    EXPECT_EQ(alone->presentedViewController()->storyboardIdentifier(), "Plain");
}

TEST_F(QVBaseViewControllerTest, TheTopScreenOfANavigationStackDecidesTheStatusBar)
{
    // A local type with no create() factory, so it is made with make_shared.
    struct Light : ui::ViewController {
        ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }
        bool prefersStatusBarHidden() const override { return true; }
    };
    auto navigation = ui::NavigationController::create(QVBaseViewController::create());
    window->setRootViewController(navigation);
    // The base screen at the root gives the default style until a screen that asks for another one
    // is on top.
    EXPECT_EQ(ui::ViewController::statusBarStyle(*window), ui::StatusBarStyle::Default);
    navigation->pushViewController(std::make_shared<Light>(), false);
    EXPECT_EQ(ui::ViewController::statusBarStyle(*window), ui::StatusBarStyle::LightContent);
    EXPECT_TRUE(ui::ViewController::isStatusBarHidden(*window));
}

TEST_F(QVBaseViewControllerTest, HeaderContentFollowsTheViewAfterLoadingFromANib)
{
    auto header = QVBaseTableViewHeaderFooterView::create("QVNormalTableHezderFooterView");
    // awakeFromNib is what sets the content view's autoresizing mask. Without it, the content
    // would keep its old size after the resize below.
    header->awakeFromNib();
    EXPECT_EQ(header->contentView()->autoresizingMask(), ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // Two frames in turn, so the final check shows the content tracked the last frame and not the
    // first size it was given.
    header->setFrame({ 0, 0, 375, 40 });
    header->setFrame({ 0, 0, 320, 60 });
    header->layoutIfNeeded();
    EXPECT_EQ(header->contentView()->frame().size, gfx::Size(320, 60));
}
