/*
 * Builds a tab bar controller whose first tab is a navigation controller with a red,
 * non-translucent bar, pushes a blue detail screen onto it, and lets the virtual clock run past
 * the push transition before drawing the window. The window is written to a PNG and also rendered
 * to an image, and points sampled from that image check the bar, the pushed content and the tab
 * bar's light grey.
 */
#include "platform/render/Renderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace ui;

namespace {

class ControllerScreenshotTest : public VirtualClockFixture { };

}

// A navigation controller inside a tab bar with a pushed screen, drawn to a PNG.
TEST_F(ControllerScreenshotTest, NavigationInsideTabBarWithPushedScreen)
{
    // Used both as the bar's tint and as the colour expected at the bar's sampled point, so the
    // two cannot drift apart.
    const gfx::Color barRed { 0.93, 0.04, 0.23, 1 };
    const gfx::Color content { 0.07, 0.4, 0.8, 1 };
    auto window = Window::create();
    window->makeKeyAndVisible();

    auto root = ViewController::create();
    root->setTitle("首页");
    root->view()->setBackgroundColor(gfx::Color::white());
    auto nav = NavigationController::create(root);
    nav->navigationBar()->setBarTintColor(barRed);
    nav->navigationBar()->setTranslucent(false);
    nav->navigationBar()->setTintColor(gfx::Color::white());
    {
        gfx::TextAttributes title;
        title.font = gfx::Font::systemFontOfSize(18);
        title.color = gfx::Color::white();
        nav->navigationBar()->setTitleTextAttributes(title);
    }
    auto tabs = TabBarController::create();
    auto other = ViewController::create();
    other->setTitle("我");
    tabs->setViewControllers({ nav, other });
    window->setRootViewController(tabs);

    auto detail = ViewController::create();
    detail->setTitle("商品详情");
    detail->view()->setBackgroundColor(content);
    auto label = Label::create({ 20, 40, 300, 40 });
    label->setText("Pushed screen");
    label->setTextColor(gfx::Color::white());
    detail->view()->addSubview(label);
    nav->pushViewController(detail, true);
    // The push is animated, so the clock is moved just past the transition's length; sampling
    // earlier could catch the screens mid-slide.
    advance(ViewController::TransitionDuration + 0.05);

    // Falls back to /tmp when CRATEMILL_HOME is unset, so the PNG always has somewhere to go.
    auto path = (std::filesystem::path(std::getenv("CRATEMILL_HOME") ? std::getenv("CRATEMILL_HOME") : "/tmp") / "nav-in-tabs.png").string();
    ASSERT_TRUE(render::renderToPNG(*window, path));
    auto image = render::renderToImage(*window);
    ASSERT_TRUE(image);
    // Points to pixels at scale 2: the point (200, 10) reads pixel (400, 20).
    auto pixel = [&](double x, double y) { return image->colorAt(int(x * 2), int(y * 2)); };
    auto near = [](gfx::Color a, gfx::Color b) {
        return std::abs(a.red - b.red) < 0.03 && std::abs(a.green - b.green) < 0.03 && std::abs(a.blue - b.blue) < 0.03;
    };
    // The bar, the pushed content below it, and the tab bar at the bottom.
    EXPECT_TRUE(near(pixel(200, 10), barRed));
    EXPECT_TRUE(near(pixel(360, 300), content));
    // Samples 45 points above the bottom of a 667-point-high window, where the tab bar lies.
    EXPECT_TRUE(near(pixel(360, 667 - 45), gfx::Color(0.97, 0.97, 0.97)));
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    if (const char* keep = std::getenv("CRATEMILL_KEEP_SCREENSHOT"))
        std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
    // Detaches the controller tree from the window before the fixture tears down.
    window->setRootViewController(nullptr);
}
