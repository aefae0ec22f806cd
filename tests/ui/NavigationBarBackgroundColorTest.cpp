/*
 * Checks that giving a navigation bar a background colour adds one overlay view that spans the
 * bar, including the status-bar strip above its content, and that the overlay blends with the page
 * beneath it by its alpha. The test first renders a plain bar over a red page to show that the
 * default bar hides the red. It then sets white at three alphas and samples pixels inside and
 * below the bar. Finally it inspects the single overlay's place, frame and touch handling.
 */
#include "platform/gfx/Color.h"
#include "platform/ui/NavigationBar.h"
#include "tests/support/VirtualClockFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/UINavigationBar+BackgroundColor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class NavigationBarBackgroundColorTest : public VirtualClockFixture { };

// Compares only red, green and blue, each within 0.02, so alpha and small rendering differences
// don't count.
bool near(const gfx::Color& a, const gfx::Color& b)
{
    return std::fabs(a.red - b.red) < 0.02 && std::fabs(a.green - b.green) < 0.02 && std::fabs(a.blue - b.blue) < 0.02;
}

}

TEST_F(NavigationBarBackgroundColorTest, TheColourCoversTheWholeBarAndLetsWhatLiesBelowShowThrough)
{
    // A red page under a bar: the bar's own colour would hide it.
    auto page = ui::View::create({ 0, 0, 375, 200 });
    page->setBackgroundColor(gfx::Color(1, 0, 0));
    auto bar = ui::NavigationBar::create();
    page->addSubview(bar);
    ASSERT_FALSE(near(pixelAt(renderScreenshot(*page, "navigation-bar-default"), 100, 40), gfx::Color(1, 0, 0)));
    EXPECT_EQ(navigationBarBackgroundOverlay(bar), nullptr);

    struct Case {
        double alpha;
        gfx::Color expected;
    };
    // Expected pixels are white blended over red by alpha: at 0.5, green is 0 × 0.5 + 1 × 0.5 =
    // 0.5, giving (1, 0.5, 0.5).
    const Case cases[] = {
        { 0.0, gfx::Color(1, 0, 0) },
        { 0.5, gfx::Color(1, 0.5, 0.5) },
        { 1.0, gfx::Color(1, 1, 1) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        setNavigationBarBackgroundColor(bar, gfx::Color::white().withAlpha(c.alpha));
        // Alpha 0.5 becomes int(50), so each alpha gets its own screenshot name.
        auto image = renderScreenshot(*page, "navigation-bar-white-" + std::to_string(int(c.alpha * 100)));
        for (double y : { 5.0, 40.0, 63.0 }) // the status-bar strip and the bar's content
            EXPECT_TRUE(near(pixelAt(image, 100, y), c.expected)) << "at y " << y;
        // y 80 lies below the sampled bar rows, so the page's red must be untouched there.
        EXPECT_TRUE(near(pixelAt(image, 100, 80), gfx::Color(1, 0, 0))) << "below the bar";
    }
    // One overlay, under the bar's contents, recoloured by later calls.
    auto overlay = navigationBarBackgroundOverlay(bar);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(bar->subviews().front(), overlay);
    EXPECT_EQ(std::count(bar->subviews().begin(), bar->subviews().end(), overlay), 1);
    EXPECT_EQ(overlay->frame(), bar->bounds());
    EXPECT_FALSE(overlay->isUserInteractionEnabled());
    // A null bar must be accepted without crashing.
    setNavigationBarBackgroundColor(nullptr, gfx::Color::white());
}
