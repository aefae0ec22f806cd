/*
 * Builds a storyboard named LoginRegister in a global registry and checks lookups, outlet wiring,
 * initial controllers, segues and nibs against it. Scenes are registered as factories keyed by
 * storyboard and identifier, and a scene may have a view loader that runs when the controller's
 * view first loads. Segues are registered per source scene, with a kind and a destination
 * identifier. Because the registry outlives each test, SetUp registers everything again and
 * TearDown removes the storyboard after the window drops its root controller.
 */
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// A scene with an outlet, filled by its storyboard's view loader.
class LoginScene : public ViewController {
public:
    static std::shared_ptr<LoginScene> create() { return std::shared_ptr<LoginScene>(new LoginScene); }
    std::weak_ptr<Label> accountLabel;
    std::vector<std::string> prepared;
    // This records the identifier and destination of each prepared segue, so a test can see that
    // preparation ran and which scene it was aimed at.
    void prepareForSegue(const std::shared_ptr<StoryboardSegue>& segue, const std::shared_ptr<fnd::Object>&) override
    {
        prepared.push_back(segue->identifier() + ":" + segue->destinationViewController()->storyboardIdentifier());
    }
};

class StoryboardTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        Storyboard::registerScene("LoginRegister", "QVLoginController", [] { return LoginScene::create(); },
            [](ViewController& vc, View& view) {
                auto label = Label::create({ 20, 100, 200, 30 });
                label->setText("account");
                view.addSubview(label);
                // The controller reaches the loader as a ViewController, and the cast matches the
                // factory above, which makes a LoginScene.
                static_cast<LoginScene&>(vc).accountLabel = label;
            });
        Storyboard::registerScene("LoginRegister", "QVRegisterMobileController", [] { return ViewController::create(); });
        Storyboard::registerScene("LoginRegister", "Navigation", [] {
            // The navigation scene fetches the login scene through the same registry, so
            // instantiating it yields a navigation controller that already holds a new LoginScene
            // at its top.
            return NavigationController::create(Storyboard::storyboardWithName("LoginRegister")->instantiateViewControllerWithIdentifier("QVLoginController"));
        });
        Storyboard::setInitialScene("LoginRegister", "Navigation");
        Storyboard::registerSegue("LoginRegister", "QVLoginController", "register", StoryboardSegue::Kind::Show, "QVRegisterMobileController");
        Storyboard::registerSegue("LoginRegister", "QVLoginController", "modal", StoryboardSegue::Kind::Modal, "QVRegisterMobileController");
        // This segue names a destination with no registered scene, so performing it fails.
        Storyboard::registerSegue("LoginRegister", "QVLoginController", "broken", StoryboardSegue::Kind::Push, "Missing");
        window = Window::create();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The root controller is cleared before the window and storyboard go away, so nothing
        // still shown refers to the removed scenes.
        window->setRootViewController(nullptr);
        window.reset();
        Storyboard::removeStoryboard("LoginRegister");
        VirtualClockFixture::TearDown();
    }
    std::shared_ptr<Window> window;
};

}

TEST_F(StoryboardTest, LookupOfNamesIdentifiersAndInitialController)
{
    EXPECT_EQ(Storyboard::storyboardWithName("Nowhere"), nullptr);
    auto board = Storyboard::storyboardWithName("LoginRegister");
    ASSERT_TRUE(board);
    EXPECT_EQ(board->instantiateViewControllerWithIdentifier("Nobody"), nullptr);

    auto first = std::dynamic_pointer_cast<LoginScene>(board->instantiateViewControllerWithIdentifier("QVLoginController"));
    auto second = board->instantiateViewControllerWithIdentifier("QVLoginController");
    ASSERT_TRUE(first);
    // Each instantiation runs the factory again and gives a distinct controller.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->storyboard()->name(), "LoginRegister");
    EXPECT_EQ(first->storyboardIdentifier(), "QVLoginController");
    // Outlets connect when the view loads.
    EXPECT_FALSE(first->accountLabel.lock());
    // Calling view() loads the view, which runs the registered loader and fills the outlet.
    first->view();
    ASSERT_TRUE(first->accountLabel.lock());
    EXPECT_EQ(first->accountLabel.lock()->superview(), first->view());

    auto initial = std::dynamic_pointer_cast<NavigationController>(board->instantiateInitialViewController());
    ASSERT_TRUE(initial);
    EXPECT_TRUE(std::dynamic_pointer_cast<LoginScene>(initial->topViewController()));

    // A storyboard with scenes but no initial scene returns null for its initial controller.
    Storyboard::registerScene("NoInitial", "X", [] { return ViewController::create(); });
    EXPECT_EQ(Storyboard::storyboardWithName("NoInitial")->instantiateInitialViewController(), nullptr);
    Storyboard::removeStoryboard("NoInitial");
}

TEST_F(StoryboardTest, SeguesPrepareThenShow)
{
    auto nav = std::dynamic_pointer_cast<NavigationController>(Storyboard::storyboardWithName("LoginRegister")->instantiateInitialViewController());
    window->setRootViewController(nav);
    auto login = std::dynamic_pointer_cast<LoginScene>(nav->topViewController());
    ASSERT_TRUE(login);

    EXPECT_FALSE(login->performSegueWithIdentifier("unknown"));
    // Neither an unknown segue nor one with a missing destination calls prepareForSegue.
    EXPECT_FALSE(login->performSegueWithIdentifier("broken"));
    EXPECT_TRUE(login->prepared.empty());

    // Inside a navigation controller a show segue pushes.
    EXPECT_TRUE(login->performSegueWithIdentifier("register"));
    // The push is animated, so the clock must run for the transition's length before the stack is
    // checked.
    advance(ViewController::TransitionDuration);
    EXPECT_EQ(login->prepared, (std::vector<std::string> { "register:QVRegisterMobileController" }));
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->topViewController()->storyboardIdentifier(), "QVRegisterMobileController");

    // Popping without animation brings the login scene back to the top before the modal segue.
    nav->popViewController(false);
    EXPECT_TRUE(login->performSegueWithIdentifier("modal"));
    advance(ViewController::TransitionDuration);
    // The modal segue's presentation is recorded on the navigation controller, not on the login
    // scene.
    ASSERT_TRUE(nav->presentedViewController());
    EXPECT_EQ(nav->presentedViewController()->storyboardIdentifier(), "QVRegisterMobileController");

    // A custom segue's own perform runs.
    struct Counting : StoryboardSegue {
        int* performed;
        explicit Counting(int* p) : performed(p) { }
        void perform() override { ++*performed; }
    };
    int performed = 0;
    Storyboard::registerSegue("LoginRegister", "QVLoginController", "custom", StoryboardSegue::Kind::Custom, "QVRegisterMobileController",
        [&] { return std::make_shared<Counting>(&performed); });
    EXPECT_TRUE(login->performSegueWithIdentifier("custom"));
    EXPECT_EQ(performed, 1);
}

TEST_F(StoryboardTest, NibsBuildNewObjectsForTheirOwner)
{
    EXPECT_EQ(Nib::nibWithName("QVMissing"), nullptr);
    // The builder receives the owner passed to instantiateWithOwner, which may be absent as in the
    // second call. It returns the nib's top-level objects.
    Nib::registerNib("QVHeader", [](const std::shared_ptr<fnd::Object>& owner) {
        auto view = View::create({ 0, 0, 375, 44 });
        if (auto vc = std::dynamic_pointer_cast<ViewController>(owner))
            vc->setTitle("owned");
        return std::vector<std::shared_ptr<fnd::Object>> { view };
    });
    auto nib = Nib::nibWithName("QVHeader");
    ASSERT_TRUE(nib);
    auto owner = ViewController::create();
    auto first = nib->instantiateWithOwner(owner);
    auto second = nib->instantiateWithOwner();
    ASSERT_EQ(first.size(), 1u);
    // Each instantiation calls the builder again, so the two views are different objects.
    EXPECT_NE(first[0], second[0]);
    EXPECT_EQ(owner->title(), "owned");
    // Nibs also live in a global registry, so the test removes the one it added.
    Nib::removeNib("QVHeader");
}
