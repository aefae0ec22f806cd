/*
 * Exercises four small views inside a real window whose root view is white: PlaceHolderTextView's
 * hint label, QVLoupeView's mask geometry, redraw counting and magnified drawing, QVDashLineView's
 * dash layer, and the numbered frames of QVHoldLoadingView. Each test builds its views, steps
 * animations with the fixture's advance, and checks either properties or pixels of a rendered
 * screenshot. The pixel checks depend on the quarters() picture, whose colours and cross positions
 * are worked through in the loupe tests.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/PlaceHolderTextView.h"
#include "ui/QVDashLineView.h"
#include "ui/QVHoldLoadingView.h"
#include "ui/QVLoupeView.h"
#include "ui/UIColor+TRBK.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The fixture gives every test a key window with a root view that fills its bounds, so views added
// to root take part in layout and appear in screenshots.
class SmallViewsTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        // A white root gives screenshots a known background, which the dashed-line test reads as
        // the colour of a gap.
        root = ui::View::create(window->bounds());
        root->setBackgroundColor(gfx::Color::white());
        window->setRootView(root);
    }
    void TearDown() override
    {
        // Detaching the root before the clock fixture tears down keeps views from one test out of
        // the next one's window.
        window->setRootView(nullptr);
        VirtualClockFixture::TearDown();
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> root;
};

// A 100 x 100 image of four coloured quarters with a black cross through the middle.
std::shared_ptr<gfx::Image> quarters()
{
    // Scale 1 makes one image pixel one point, so the pixel positions below are also positions in
    // the image's point size.
    auto canvas = gfx::Canvas::create({ 100, 100 }, 1);
    {
    auto painter = canvas->painter();
    painter.setFillColor(gfx::Color::fromHex(0xE53935));
    painter.fillRect({ 0, 0, 50, 50 });
    painter.setFillColor(gfx::Color::fromHex(0x43A047));
    painter.fillRect({ 50, 0, 50, 50 });
    painter.setFillColor(gfx::Color::fromHex(0x1E88E5));
    painter.fillRect({ 0, 50, 50, 50 });
    painter.setFillColor(gfx::Color::fromHex(0xFDD835));
    painter.fillRect({ 50, 50, 50, 50 });
    painter.setFillColor(gfx::Color::black());
    // The bars cover x 48 to 52 and y 48 to 52, so the cross is 4 wide, centred on 50, and drawn
    // over the edges of the quarters.
    painter.fillRect({ 48, 0, 4, 100 });
    painter.fillRect({ 0, 48, 100, 4 });
    }
    // The inner braces end the painter's scope before makeImage is called.
    return canvas->makeImage();
}

}

// The placeholder text view.

TEST_F(SmallViewsTest, TheHintFadesOutWithTextAndBackWhenEmpty)
{
    auto view = PlaceHolderTextView::create({ 20, 100, 300, 80 });
    root->addSubview(view);
    view->setPlaceholderColor(C5());
    view->setPlaceholder("请输入详细地址");
    auto hint = view->placeholderLabel();
    ASSERT_TRUE(hint);
    // The hint must be the first subview so that typed text draws over it.
    EXPECT_EQ(view->subviews().front(), hint) << "behind the text";
    EXPECT_EQ(hint->textColor(), C5()) << "a colour set before the hint is used";
    EXPECT_EQ(hint->numberOfLines(), 0);
    EXPECT_EQ(hint->font(), view->font());
    auto inset = view->textContainerInset();
    // The hint sits 6 points further right than the left text inset, and its width is the view's
    // 300 less both insets.
    EXPECT_EQ(hint->frame().minX(), inset.left + 6);
    EXPECT_EQ(hint->frame().minY(), inset.top);
    EXPECT_EQ(hint->frame().width(), 300 - inset.left - inset.right);
    EXPECT_GT(hint->frame().height(), 0);
    EXPECT_EQ(hint->alpha(), 1);

    renderScreenshot(*window, "PlaceHolderTextView-empty");
    view->setText("北京市朝阳区");
    EXPECT_EQ(hint->alpha(), 0);
    // alpha drops to 0 at once while the presentation layer still shows opacity 1, so the change
    // is animated rather than applied at once.
    EXPECT_NEAR(hint->layer()->presentation().opacity, 1, 1e-9) << "fading, not gone at once";
    // Halfway through the fade the opacity must lie strictly between the ends, which rules out
    // both an instant change and no change.
    advance(0.125);
    EXPECT_GT(hint->layer()->presentation().opacity, 0.05);
    EXPECT_LT(hint->layer()->presentation().opacity, 0.95);
    advance(0.2);
    renderScreenshot(*window, "PlaceHolderTextView-filled");
    // Clearing the text restores full alpha without any advance.
    view->setText("");
    EXPECT_EQ(hint->alpha(), 1);
    // An input method's composition hides the hint too, and giving it up shows it again.
    ASSERT_TRUE(view->becomeFirstResponder());
    // Marked (composing) text counts as content even though the committed text is empty.
    view->setMarkedText("bei", 3);
    EXPECT_EQ(hint->alpha(), 0);
    view->unmarkText();
    EXPECT_EQ(hint->alpha(), 1);
    view->resignFirstResponder();

    // Typing into another text view sets it off too, and the check reads this view's text.
    auto other = ui::TextView::create();
    view->setText("x");
    // The notification's object is the other view, yet the hint hides, because the handler checks
    // this view's text ("x") and not who posted.
    fnd::NotificationCenter::defaultCenter().postNotificationName(ui::TextView::TextDidChangeNotification, fnd::Value(other));
    EXPECT_EQ(hint->alpha(), 0);

    // Insets go top, left, bottom, right: with left 4 the hint's x is 4 + 6 = 10, y is the top
    // inset 10, and its width is 300 - 4 - 4 = 292.
    view->setTextContainerInset({ 10, 4, 10, 4 });
    EXPECT_EQ(hint->frame().origin, gfx::Point(10, 10));
    EXPECT_EQ(hint->frame().width(), 292);

    // Passing no colour falls back to light grey.
    view->setPlaceholderColor(std::nullopt);
    EXPECT_EQ(hint->textColor(), gfx::Color::lightGray());
}

TEST_F(SmallViewsTest, AViewWithoutAHintIgnoresTextChanges)
{
    auto view = PlaceHolderTextView::create({ 0, 0, 200, 60 });
    view->setText("abc");
    // No label exists until a placeholder is set, and setting text does not create one.
    EXPECT_FALSE(view->placeholderLabel());
    // An empty string still creates the label.
    view->setPlaceholder(std::string());
    view->setText("");
    EXPECT_EQ(view->placeholderLabel()->alpha(), 1);
    view->setText("abc");
    // With an empty hint the label stays at alpha 1 even though the view holds text.
    EXPECT_EQ(view->placeholderLabel()->alpha(), 1) << "an empty hint changes nothing";
}

// The loupe.

TEST_F(SmallViewsTest, TheLoupeFrameImageGeometryOfBothStyles)
{
    struct Case {
        gfx::Rect frame;
        std::int64_t style;
        gfx::Rect expected;
    };
    // Styles 1 and 2 follow one rule: the mask is width/0.7355 wide and height/0.8052 high,
    // shifted by -0.02884 and -0.03157 of those sizes, so 76 gives 103.331 wide and x = 103.331 ×
    // -0.02884 ≈ -2.980. Style 0 is square: 100 gives 107.527 each way, shifted -3.763.
    const Case cases[] = {
        { { 0, 0, 76, 76 }, 1, { -2.979, -2.980, 103.331, 94.386 } },
        { { 0, 0, 100, 100 }, 0, { -3.763, -3.763, 107.527, 107.527 } },
        { { 10, 20, 60, 40 }, 2, { 60 / 0.7355 * -0.02884, 40 / 0.8052 * -0.03157, 60 / 0.7355, 40 / 0.8052 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.style);
        auto loupe = QVLoupeView::create(c.frame, c.style);
        auto mask = loupe->maskImgView();
        ASSERT_TRUE(mask);
        EXPECT_NEAR(mask->frame().minX(), c.expected.minX(), 0.01);
        EXPECT_NEAR(mask->frame().minY(), c.expected.minY(), 0.01);
        EXPECT_NEAR(mask->frame().width(), c.expected.width(), 0.01);
        EXPECT_NEAR(mask->frame().height(), c.expected.height(), 0.01);
        // Only style 0 uses the "LoupeMask" image; styles 1 and 2 share "Loupe".
        EXPECT_EQ(mask->image(), gfx::Image::named(c.style == 0 ? "LoupeMask" : "Loupe"));
        EXPECT_TRUE(mask->image());
        EXPECT_TRUE(mask->clipsToBounds());
        EXPECT_EQ(mask->contentMode(), ui::ContentMode::ScaleToFill);
        // The mask is the last subview, so it draws over the magnified content.
        EXPECT_EQ(loupe->subviews().back(), mask);
        // 1.3 is the scale a new loupe starts with.
        EXPECT_EQ(loupe->scale(), 1.3);
    }
}

TEST_F(SmallViewsTest, TheLoupeRedrawsOnlyForChanges)
{
    auto loupe = QVLoupeView::create({ 0, 0, 76, 76 }, 1);
    auto before = loupe->redrawCount();
    // Setting the same point a second time does not redraw.
    loupe->setTargetPoint({ 10, 20 });
    loupe->setTargetPoint({ 10, 20 });
    EXPECT_EQ(loupe->redrawCount(), before + 1);
    // 1.3 equals the starting scale, so it is not a change and the count stays the same.
    loupe->setScale(1.3);
    EXPECT_EQ(loupe->redrawCount(), before + 1);
    loupe->setScale(2);
    EXPECT_EQ(loupe->redrawCount(), before + 2);
    loupe->setTargetImage(quarters());
    loupe->setTargetSize({ 200, 50 });
    // The factors are the target size over the image's 100 x 100 size: 200 / 100 = 2 across and 50
    // / 100 = 0.5 down.
    EXPECT_EQ(loupe->horizontalFactor(), 2);
    EXPECT_EQ(loupe->verticalFactor(), 0.5);
}

TEST_F(SmallViewsTest, TheLoupeMagnifiesAnImageAroundTheTargetPoint)
{
    // The picture is shown at 200 x 200; the loupe looks at its centre (100, 100) at scale 2.
    auto picture = ui::ImageView::create(gfx::Rect { 0, 0, 200, 200 });
    picture->setImage(quarters());
    root->addSubview(picture);
    // The loupe's centre is (270, 70), which corresponds to the picture's (100, 100).
    auto loupe = QVLoupeView::create({ 220, 20, 100, 100 }, 0);
    loupe->setScale(2);
    loupe->setTargetImage(quarters());
    loupe->setTargetSize({ 200, 200 });
    // The target point is in target-size coordinates, here the picture's centre.
    loupe->setTargetPoint({ 100, 100 });
    root->addSubview(loupe);
    auto shot = renderScreenshot(*window, "QVLoupeView-image");
    ASSERT_TRUE(shot);
    // On screen the cross is 8 points thick; through the loupe it is 16 (its edges softened by
    // the enlargement): 5 points off the centre line the loupe still shows black where the
    // picture shows colour.
    EXPECT_TRUE(pixelAt(shot, 100 + 5, 30).isClose(gfx::Color::fromHex(0x43A047), 0.05));
    // The image's 4-pixel cross is 8 points on screen and 16 at scale 2, so it spans 8 points
    // either side of 270: x 275 is black and x 283 is past it, inside the green quarter.
    EXPECT_TRUE(pixelAt(shot, 270 + 5, 45).isClose(gfx::Color::black(), 0.05));
    EXPECT_TRUE(pixelAt(shot, 270 + 13, 45).isClose(gfx::Color::fromHex(0x43A047), 0.05));
    // The quarters keep their places.
    EXPECT_TRUE(pixelAt(shot, 245, 45).isClose(gfx::Color::fromHex(0xE53935), 0.05));
    // (295, 95) lies right of and below the centre (270, 70), inside the yellow quarter.
    EXPECT_TRUE(pixelAt(shot, 295, 95).isClose(gfx::Color::fromHex(0xFDD835), 0.05));
    // Outside the ellipse nothing of the picture is drawn.
    EXPECT_FALSE(pixelAt(shot, 222, 22).isClose(gfx::Color::fromHex(0xE53935), 0.2));
}

TEST_F(SmallViewsTest, TheLoupeMagnifiesALiveView)
{
    auto target = ui::View::create({ 0, 300, 200, 200 });
    target->setBackgroundColor(gfx::Color::fromHex(0x1E88E5));
    auto stripe = ui::View::create({ 96, 0, 8, 200 });
    stripe->setBackgroundColor(gfx::Color::black());
    target->addSubview(stripe);
    root->addSubview(target);
    // A 76-point loupe at x 220 and y 300 is centred on (258, 338), and the target point (100,
    // 100) is the stripe's centre.
    auto loupe = QVLoupeView::create({ 220, 300, 76, 76 }, 1);
    loupe->setTargetView(target);
    loupe->setTargetPoint({ 100, 100 });
    root->addSubview(loupe);
    // A loupe inside its own target does not draw itself again.
    auto inner = QVLoupeView::create({ 10, 10, 40, 40 });
    // The inner loupe is a subview of its own target, which is the case the preceding comment
    // covers.
    inner->setTargetView(target);
    target->addSubview(inner);
    auto shot = renderScreenshot(*window, "QVLoupeView-view");
    ASSERT_TRUE(shot);
    // Scale 1.3: the 8-point stripe is 10.4 points wide in the loupe.
    EXPECT_TRUE(pixelAt(shot, 258 + 4.8, 338).isClose(gfx::Color::black(), 0.05));
    // The stripe's half width in the loupe is 10.4 / 2 = 5.2, so 4.8 off the centre is black and
    // 6.5 off is blue.
    EXPECT_TRUE(pixelAt(shot, 258 + 6.5, 338).isClose(gfx::Color::fromHex(0x1E88E5), 0.05));
    // On the target itself the stripe spans x 96 to 104, so 104.8 is already blue.
    EXPECT_TRUE(pixelAt(shot, 100 + 4.8, 338).isClose(gfx::Color::fromHex(0x1E88E5), 0.05));
}

// The dashed line.

TEST_F(SmallViewsTest, TheDashedLineIsRedrawnForNewBounds)
{
    // A view 2 points wide and 40 high is drawn as one vertical dashed line.
    auto line = QVDashLineView::create({ 40, 40, 2, 40 });
    root->addSubview(line);
    root->layoutIfNeeded();
    auto dash = line->dashLine();
    // Dashes are 5 on and 2 off, repeating every 7 points.
    EXPECT_EQ(dash->lineDashPattern(), std::vector<double>({ 5, 2 }));
    EXPECT_EQ(dash->strokeColor(), C8());
    EXPECT_EQ(dash->fillColor(), C8());
    EXPECT_EQ(dash->lineWidth(), 2);
    EXPECT_EQ(dash->frame(), gfx::Rect(0, 0, 2, 40));
    auto shot = renderScreenshot(*window, "QVDashLineView");
    ASSERT_TRUE(shot);
    // Relative to the view's top at y 40, y 42 is 2 into a dash, y 46 is 6 (inside the 5-to-7 gap)
    // and y 49 is 9, which is 2 into the next dash.
    EXPECT_TRUE(pixelAt(shot, 41, 42).isClose(C8(), 0.05)) << "on";
    EXPECT_TRUE(pixelAt(shot, 41, 46).isClose(gfx::Color::white(), 0.05)) << "off";
    EXPECT_TRUE(pixelAt(shot, 41, 49).isClose(C8(), 0.05)) << "on again";

    // The line width follows the view's width and the layer follows its bounds after layout.
    line->setFrame({ 40, 40, 6, 100 });
    root->layoutIfNeeded();
    EXPECT_EQ(dash->frame(), gfx::Rect(0, 0, 6, 100));
    EXPECT_EQ(dash->lineWidth(), 6);
    shot = renderScreenshot(*window, "QVDashLineView-resized");
    // Both 40.5 and 45.5 are coloured, so the line fills the whole new 6-point width.
    EXPECT_TRUE(pixelAt(shot, 40.5, 42).isClose(C8(), 0.05));
    EXPECT_TRUE(pixelAt(shot, 45.5, 42).isClose(C8(), 0.05));
    // y 133 is 93 into the view; 93 mod 7 = 2, which falls inside a dash near the new bottom.
    EXPECT_TRUE(pixelAt(shot, 43, 42 + 91).isClose(C8(), 0.05)) << "down to the new height";
}

// The frame animation view.

TEST_F(SmallViewsTest, TheHoldLoadingViewLoadsNumberedFrames)
{
    // Frame names are the prefix plus a two-digit index, so three frames are "HoldLoading_00" to
    // "HoldLoading_02".
    auto view = QVHoldLoadingView::initWithImagePrefixName("HoldLoading_", 3, 0.3);
    ASSERT_EQ(view->animationImages().size(), 3u);
    EXPECT_EQ(view->animationImages()[1], gfx::Image::named("HoldLoading_01"));
    // The still image is the first frame.
    EXPECT_EQ(view->image(), gfx::Image::named("HoldLoading_00"));
    EXPECT_EQ(view->animationDuration(), 0.3);
    EXPECT_FALSE(view->isAnimating());

    // A count of 0 gives no frames and no still image.
    auto empty = QVHoldLoadingView::initWithImagePrefixName("HoldLoading_", 0, 0.3);
    EXPECT_FALSE(empty->image());
    EXPECT_TRUE(empty->animationImages().empty());

    auto tinted = QVHoldLoadingView::initWithImagePrefixName("HoldLoading_", 3, 0.3, C7());
    ASSERT_EQ(tinted->animationImages().size(), 3u);
    auto frame = tinted->animationImages()[0];
    // The first dot is full white in the artwork; tinted, it is red.
    auto size = frame->size();
    // The dot is sampled at x 8 points and half the height, both multiplied by the frame's scale
    // to give pixel positions.
    EXPECT_TRUE(frame->colorAt(int(8 * frame->scale()), int(size.height / 2 * frame->scale())).isClose(C7(), 0.05));

    auto panel = ui::View::create({ 100, 100, 80, 40 });
    panel->setBackgroundColor(gfx::Color(0, 0, 0, 0.8));
    view->setCenter({ 40, 20 });
    panel->addSubview(view);
    root->addSubview(panel);
    view->startAnimating();
    // 0.15 s is half of the 0.3 s cycle, so the screenshot is taken mid-animation.
    advance(0.15);
    auto shot = renderScreenshot(*window, "QVHoldLoadingView");
    ASSERT_TRUE(shot);
    // Animating does not replace the image property, which stays the first frame.
    EXPECT_EQ(view->image(), gfx::Image::named("HoldLoading_00")) << "the still image stays";
}
