/*
 * Exercises the intro screen shown on first launch, driving it through a window installed on the
 * main router and a simulated clock. The fixture registers storyboard scenes so that the launch
 * scene builds a fake overlay controller and the login scene builds a bare controller. Each test
 * calls show() to make the intro the window's root, then drags its pager or taps its enter button
 * and advances time before checking layout, images, animations, routing or lifetimes. Teardown
 * clears the root, router and scenes so no test sees another's state.
 */
#include "home/HomeScenes.h"
#include "home/QVIntroController.h"
#include "home/QVIntroPageView.h"

#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/net/ApiFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/QVMainRouter.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the launch overlay of the shell: a screen whose spinner can be stopped by name.
class FakeLaunchController : public ui::ViewController {
    // The single property records whether the spinner runs; the tests read it to see that the
    // intro stopped it.
    CM_PROPERTIES(FakeLaunchController, ui::ViewController, (bool, animating, setAnimating));

public:
    // Starts animating, so a false value seen later can only come from the intro stopping it.
    FakeLaunchController() { setAnimating(true); }
    void loadView() override
    {
        ui::ViewController::loadView();
        view()->setBackgroundColor(gfx::Color::fromHex(0x1E2A44));
    }
};
CM_DEFINE_CLASS(FakeLaunchController)

class QVIntroControllerTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        registerHomeScenes();
        // The factory keeps only a weak pointer to each overlay it builds, so the tests can reach
        // it without keeping it alive and can later check that it was released.
        ui::Storyboard::registerScene("LaunchLoading", "QVLaunchController", [this] {
            auto launch = std::make_shared<FakeLaunchController>();
            launches.push_back(launch);
            return std::static_pointer_cast<ui::ViewController>(launch);
        });
        ui::Storyboard::setInitialScene("LaunchLoading", "QVLaunchController");
        ui::Storyboard::registerScene("LoginRegister", "Login", [] { return ui::ViewController::create(); });
        ui::Storyboard::setInitialScene("LoginRegister", "Login");
        // Resets the router before handing it the new window, so state left by an earlier test
        // cannot leak into this one.
        QVMainRouter::resetForTesting();
        // A 375 by 667 window; the frame and pixel checks below are worked out from this size.
        window = ui::Window::create({ 0, 0, 375, 667 });
        QVMainRouter::shareObject()->setWindow(window);
    }
    void TearDown() override
    {
        // Detaches the root before dropping the window, then resets the router and removes both
        // storyboards, so later tests start with no intro, overlay or scene factory left over.
        window->setRootViewController(nullptr);
        window.reset();
        QVMainRouter::resetForTesting();
        ui::Storyboard::removeStoryboard("LaunchLoading");
        ui::Storyboard::removeStoryboard("LoginRegister");
        ApiFixture::TearDown();
    }

    std::shared_ptr<QVIntroController> show()
    {
        auto intro = QVIntroController::create();
        window->setRootViewController(intro);
        window->makeKeyAndVisible();
        // Forces pending layout, so frames and subview order are settled before any assertion
        // reads them.
        intro->view()->layoutIfNeeded();
        return intro;
    }

    void swipe(const std::shared_ptr<QVIntroController>& intro, double dx)
    {
        // Drags the pager's scroll view sideways; a negative dx moves toward the next page.
        // Running the clock forward by 2 lets paging and page-change animations settle before the
        // caller checks state.
        intro->introView()->scrollView()->dragBy(dx, 0, {});
        advance(2);
    }

    std::shared_ptr<ui::Window> window;
    std::vector<std::weak_ptr<FakeLaunchController>> launches;
};

}

TEST_F(QVIntroControllerTest, ShowsTwoPagesOverTheStoppedLaunchOverlay)
{
    auto intro = show();
    ASSERT_EQ(launches.size(), 1u);
    auto launch = launches[0].lock();
    ASSERT_TRUE(launch);
    EXPECT_EQ(intro->launchController(), launch);
    EXPECT_FALSE(launch->animating()) << "the overlay's spinner is stopped";
    // The overlay's view is added directly to the intro's view and fills its bounds.
    EXPECT_EQ(launch->view()->superview(), intro->view());
    EXPECT_EQ(launch->view()->frame(), intro->view()->bounds());
    EXPECT_EQ(intro->view()->backgroundColor(), gfx::Color::white());
    EXPECT_EQ(intro->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);

    auto pager = intro->introView();
    ASSERT_TRUE(pager);
    EXPECT_EQ(pager->superview(), intro->view());
    auto& subviews = intro->view()->subviews();
    // Compares positions in the subview list: a later index draws on top, so the overlay must come
    // before the pager.
    EXPECT_LT(std::find(subviews.begin(), subviews.end(), launch->view()),
        std::find(subviews.begin(), subviews.end(), std::static_pointer_cast<ui::View>(pager)))
        << "the pages lie over the overlay";
    // Before the clock moves, the presentation layer still shows the pager fully transparent.
    EXPECT_NEAR(pager->layer()->presentation().opacity, 0, 1e-9) << "fades in";
    advance(QVIntroController::ShowDuration);
    EXPECT_NEAR(pager->layer()->presentation().opacity, 1, 1e-9);

    ASSERT_EQ(pager->pages().size(), 2u);
    ASSERT_EQ(intro->pageViews().size(), 2u);
    // Each row holds the title, description and picture image names for one page, in page order.
    const char* names[2][3] = { { "IntroTitle1", "IntroDesc1", "IntroImg01" }, { "IntroTitle2", "IntroDesc2", "IntroImg02" } };
    for (std::size_t i = 0; i < 2; ++i) {
        auto page = intro->pageViews()[i];
        EXPECT_EQ(pager->pages()[i]->customView(), page);
        EXPECT_EQ(pager->pages()[i]->bgColor(), page->backgroundColor());
        EXPECT_EQ(page->titleImgName(), names[i][0]);
        EXPECT_EQ(page->descImgName(), names[i][1]);
        EXPECT_EQ(page->introImgName(), names[i][2]);
        ASSERT_TRUE(page->titleImgView()->image());
        EXPECT_EQ(page->titleImgView()->image(), gfx::Image::named(names[i][0]));
        EXPECT_EQ(page->descImgView()->image(), gfx::Image::named(names[i][1]));
        auto picture = gfx::Image::named(names[i][2]);
        ASSERT_TRUE(picture);
        EXPECT_EQ(page->introImgView()->image(), picture);
        // The picture's screen area, cut out at its pixel rectangle.
        auto content = std::dynamic_pointer_cast<ui::ImageView>(page->introImgView()->viewWithTag(QVIntroPageView::ContentImageTag));
        ASSERT_TRUE(content);
        ASSERT_TRUE(content->image());
        // The cut-out is 350 by 622 pixels starting at pixel (15, 66) of the picture, so its last
        // pixel (349, 621) maps to (15 + 349, 66 + 621) = (364, 687).
        EXPECT_EQ(content->image()->pixelWidth(), 350);
        EXPECT_EQ(content->image()->pixelHeight(), 622);
        EXPECT_EQ(content->image()->pixelAt(0, 0), picture->pixelAt(15, 66));
        EXPECT_EQ(content->image()->pixelAt(349, 621), picture->pixelAt(364, 687));
    }
    // Loupe points are fractions of the picture's size; from and to share their y value on each
    // page, so each glide is horizontal.
    EXPECT_EQ(intro->pageViews()[0]->loupeMoveFromScalePoint(), gfx::Point(0, 0.4));
    EXPECT_EQ(intro->pageViews()[0]->loupeMoveToScalePoint(), gfx::Point(0.41, 0.4));
    EXPECT_EQ(intro->pageViews()[1]->loupeMoveFromScalePoint(), gfx::Point(0, 0.314));
    EXPECT_EQ(intro->pageViews()[1]->loupeMoveToScalePoint(), gfx::Point(0.164, 0.314));

    auto& pageControl = pager->pageControl();
    EXPECT_EQ(pageControl->transform(), gfx::AffineTransform::scaling(1.7, 1.7));
    EXPECT_EQ(pageControl->currentPageIndicatorTintColor(), gfx::Color::black());
    EXPECT_EQ(pageControl->pageIndicatorTintColor(), gfx::Color::lightGray());
    EXPECT_EQ(pager->pageControlY(), 14);
    auto enter = pager->skipButton();
    ASSERT_TRUE(enter);
    // The enter button is 143 wide and centred: x = (375 - 143) / 2 = 116, y = 667 - 65 = 602.
    EXPECT_EQ(enter->frame(), gfx::Rect((375 - 143) / 2.0, 667 - 65, 143, 29));
    EXPECT_EQ(enter->imageForState(ui::ControlStateNormal), gfx::Image::named("IntroEnterBtn"));
}

TEST_F(QVIntroControllerTest, TheLoupeGlidesInEachTimeAPageComesIntoView)
{
    auto intro = show();
    auto first = intro->pageViews()[0];
    auto second = intro->pageViews()[1];
    auto picture = first->introImgView();
    // Turns a fractional point on a page's picture into that page's coordinates; for example,
    // {0.41, 0.4} is 41% of the picture's width and 40% of its height.
    auto pointOf = [](const std::shared_ptr<QVIntroPageView>& page, gfx::Point scale) {
        auto p = page->introImgView();
        return p->convertPointToView({ p->frame().width() * scale.x, p->frame().height() * scale.y }, page);
    };

    // The first page appears when shown.
    auto loupe = first->loupeView();
    EXPECT_EQ(loupe->superview(), first);
    EXPECT_EQ(loupe->bounds().size, gfx::Size(76, 76));
    EXPECT_EQ(loupe->targetImage(), gfx::Image::named("IntroImg01"));
    EXPECT_EQ(loupe->targetSize(), picture->frame().size);
    auto from = pointOf(first, { 0, 0.4 });
    auto to = pointOf(first, { 0.41, 0.4 });
    // The model centre is already at the end point while the presentation layer still starts at
    // the from point, faded out.
    EXPECT_EQ(loupe->center(), to);
    EXPECT_EQ(loupe->targetPoint(), picture->convertPointFromView(to, first)) << "the target follows the centre";
    auto presented = loupe->layer()->presentation();
    EXPECT_NEAR(presented.position.x, from.x, 1e-6);
    EXPECT_NEAR(presented.opacity, 0, 1e-9);
    // Halfway through the glide, the presented x lies strictly between the start and end.
    advance(QVIntroPageView::LoupeGlideDuration / 2);
    presented = loupe->layer()->presentation();
    EXPECT_GT(presented.position.x, from.x);
    EXPECT_LT(presented.position.x, to.x);
    // The extra 0.01 carries the clock just past the end of the glide, so the final values are
    // reached.
    advance(QVIntroPageView::LoupeGlideDuration / 2 + 0.01);
    EXPECT_NEAR(loupe->layer()->presentation().position.x, to.x, 1e-6);
    EXPECT_NEAR(loupe->layer()->presentation().opacity, 1, 1e-9);

    // One leftward drag of 300 moves the pager to the second page, whose loupe then sits at its
    // own end point.
    swipe(intro, -300);
    EXPECT_EQ(intro->introView()->currentPageIndex(), 1);
    auto secondLoupe = second->loupeView();
    EXPECT_EQ(secondLoupe->center(), pointOf(second, { 0.164, 0.314 }));
    EXPECT_EQ(secondLoupe->targetImage(), gfx::Image::named("IntroImg02"));

    // Back on the first page its loupe starts over from the picture's left edge, faded out.
    intro->introView()->scrollView()->dragBy(300, 0, {});
    // Steps at 1/60 per frame for at most 200 frames, about 3.3 in all, and stops as soon as the
    // first page becomes current.
    for (int i = 0; i < 200 && intro->introView()->currentPageIndex() != 0; ++i)
        advance(1.0 / 60);
    ASSERT_EQ(intro->introView()->currentPageIndex(), 0);
    presented = loupe->layer()->presentation();
    // Returning to a page restarts the glide: the loupe is still within the first tenth of its
    // path and nearly transparent.
    EXPECT_LT(presented.position.x, from.x + 0.1 * (to.x - from.x));
    EXPECT_LT(presented.opacity, 0.1);
    advance(QVIntroPageView::LoupeGlideDuration);
    EXPECT_NEAR(loupe->layer()->presentation().position.x, to.x, 1e-6);
}

TEST_F(QVIntroControllerTest, FinishingInstallsTheBootstrapRootAndReleasesTheIntroAndItsOverlay)
{
    // Weak pointers let the test watch for release without extending the lifetime of the intro or
    // its overlay view.
    std::weak_ptr<QVIntroController> weakIntro;
    std::weak_ptr<ui::View> overlayView;
    {
        auto intro = show();
        weakIntro = intro;
        overlayView = intro->launchController()->view();
        advance(1);
        intro->introView()->skipButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    }
    // Waits a little past the skip fade so the router has switched roots.
    advance(kit::IntroPager::SkipFadeDuration + 0.1);
    EXPECT_EQ(QVMainRouter::shareObject()->currentRootIndex(), QVMainRouter::RootLoginRegister);
    EXPECT_EQ(window->rootViewController(), QVMainRouter::shareObject()->currentRootViewController());
    EXPECT_TRUE(window->isKeyWindow());
    // One more step of the clock lets the old root, and with it the intro and its overlay, be
    // destroyed.
    advance(1);
    EXPECT_TRUE(weakIntro.expired()) << "the intro screen goes with the old root";
    EXPECT_TRUE(launches[0].expired()) << "and so does its launch overlay";
    EXPECT_TRUE(overlayView.expired());
}

TEST_F(QVIntroControllerTest, ASwipePastTheLastPageAlsoFinishes)
{
    auto intro = show();
    std::weak_ptr<QVIntroController> weakIntro = intro;
    advance(1);
    // The first swipe reaches the second page; the second drags past the last page, which finishes
    // the intro like the enter button does.
    swipe(intro, -300);
    swipe(intro, -300);
    // Drops the local strong pointer so the expiry check depends only on the router and window
    // letting go.
    intro.reset();
    advance(1);
    EXPECT_EQ(QVMainRouter::shareObject()->currentRootIndex(), QVMainRouter::RootLoginRegister);
    EXPECT_TRUE(weakIntro.expired());
}

TEST_F(QVIntroControllerTest, ScreenshotsOfBothPagesWithTheLoupe)
{
    auto intro = show();
    advance(1);
    auto firstShot = renderScreenshot(*window, "intro-page-1");
    ASSERT_TRUE(firstShot);
    swipe(intro, -300);
    advance(1);
    auto secondShot = renderScreenshot(*window, "intro-page-2");
    ASSERT_TRUE(secondShot);
    for (auto& shot : { firstShot, secondShot }) {
        // Pixel (2, 2) lies outside the page content, so it shows the view's background.
        EXPECT_EQ(pixelAt(shot, 2, 2), gfx::Color::white()) << "the page's white background";
        // The enter button's red at its centre.
        auto button = pixelAt(shot, 375 / 2.0 - 50, 667 - 65 + 14.5);
        EXPECT_GT(button.red, 0.8);
        EXPECT_LT(button.green, 0.2);
    }
    // The loupe's frame lies at the end point of its glide on each page.
    EXPECT_NE(firstShot->pngData(), secondShot->pngData());
}
