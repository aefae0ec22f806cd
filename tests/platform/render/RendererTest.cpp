/*
 * Draws views, layers and windows onto canvases and checks sampled pixels for corner radii,
 * borders, shadows, dashed and even-odd shapes, masks, text, animations, the keyboard, image
 * content modes and custom drawing. The fixture runs on a virtual clock, so animations are stepped
 * with advance() and drawn at exact times. Other tests check when a window raises and clears its
 * redraw flag. Sampling goes through at(), which turns points into pixels at scale 2, and near(),
 * which compares colours within a tolerance.
 */
#include "platform/render/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace ui;
using gfx::Color;
using gfx::Rect;

namespace {

class RendererTest : public VirtualClockFixture {
protected:
    // The keyboard and the application are shared singletons, so they are reset after each test
    // before the base fixture's own teardown.
    void TearDown() override
    {
        Keyboard::shared().resetForTesting();
        Application::sharedApplication()->resetForTesting();
        VirtualClockFixture::TearDown();
    }
    // Pixel at a point (scale 2).
    static Color at(const gfx::Canvas& c, double x, double y) { return c.colorAt(int(x * 2), int(y * 2)); }
    // A tolerance of 0.02 per channel by default absorbs anti-aliasing and rounding in the blended
    // colours.
    static bool near(const Color& a, const Color& b, double tolerance = 0.02) { return a.isClose(b, tolerance); }
};

// Draws a filled square of its colour in its top-left corner; counts its drawings.
class SquareView : public View {
public:
    // Goes through View's make<>, which the friend declaration below lets reach the protected
    // constructor.
    static std::shared_ptr<SquareView> create(const Rect& frame) { return make<SquareView>(frame); }
    Color color { 1, 0, 0 };
    // Counts drawRect calls, so a test can check that one render drew the view once.
    int draws { 0 };
    void drawRect(gfx::Painter& p, const Rect&) override
    {
        ++draws;
        p.setFillColor(color);
        // Drawn in the view's own coordinates: for a view at (30, 40) the square covers (30, 40)
        // to (40, 50) in its superview.
        p.fillRect({ 0, 0, 10, 10 });
    }

protected:
    SquareView() = default;
    friend class View;
};

}

TEST_F(RendererTest, CornerRadiusRoundsTheBackgroundAndClipsOnlyWhenMasking)
{
    // Runs the same scene twice, once with clipsToBounds on and once off.
    for (bool masks : { true, false }) {
        auto view = View::create({ 0, 0, 100, 100 });
        view->setBackgroundColor(Color(1, 0, 0));
        view->layer()->setCornerRadius(20);
        view->setClipsToBounds(masks);
        auto fill = View::create({ 0, 0, 100, 50 });
        fill->setBackgroundColor(Color(0, 0, 1));
        view->addSubview(fill);
        auto canvas = render::renderToCanvas(*view);
        ASSERT_TRUE(canvas);
        // 100 points at scale 2 give 200 pixels.
        EXPECT_EQ(canvas->pixelWidth(), 200);
        // The top-left corner: the blue subview shows there only without clipping.
        EXPECT_EQ(at(*canvas, 1, 1).alpha > 0.9, !masks) << masks;
        EXPECT_TRUE(near(at(*canvas, 50, 25), Color(0, 0, 1))) << masks;
        // The bottom-left corner is the red background's own: always round.
        EXPECT_EQ(canvas->pixelAt(1, 198), 0u) << masks;
        EXPECT_TRUE(near(at(*canvas, 50, 75), Color(1, 0, 0))) << masks;
    }
}

TEST_F(RendererTest, BorderIsDrawnInsideTheBoundsOverSubviews)
{
    auto view = View::create({ 0, 0, 50, 50 });
    view->setBackgroundColor(Color::white());
    view->layer()->setBorderWidth(4);
    view->layer()->setBorderColor(Color(0, 0.5, 0));
    auto cover = View::create({ 0, 0, 50, 50 });
    cover->setBackgroundColor(Color(0, 0, 1));
    view->addSubview(cover);
    auto canvas = render::renderToCanvas(*view);
    EXPECT_TRUE(near(at(*canvas, 1, 25), Color(0, 0.5, 0)));
    // With a 4-point border, 3.75 is still border and 4.5 is the blue subview, so the border
    // covers the subview only within its width.
    EXPECT_TRUE(near(at(*canvas, 3.75, 25), Color(0, 0.5, 0)));
    EXPECT_TRUE(near(at(*canvas, 4.5, 25), Color(0, 0, 1)));
    EXPECT_TRUE(near(at(*canvas, 25, 48.5), Color(0, 0.5, 0)));
}

TEST_F(RendererTest, ShadowPathStripShowsAHairlineUnderAnOpaqueView)
{
    // A strip 3.5 high just under the bottom edge, moved up 3 by the default offset: only
    // the half point below the edge shows.
    auto container = View::create({ 0, 0, 100, 60 });
    auto bar = View::create({ 0, 0, 100, 40 });
    bar->setBackgroundColor(Color::white());
    auto* layer = bar->layer().get();
    layer->setShadowColor(Color(0.78, 0.78, 0.78));
    layer->setShadowOpacity(1);
    layer->setShadowRadius(0);
    layer->setShadowPath(gfx::Path::rect({ 0, 40, 100, 3.5 }));
    // The strip's arithmetic depends on this default offset of (0, -3).
    EXPECT_EQ(layer->shadowOffset(), gfx::Size(0, -3));
    container->addSubview(bar);
    auto canvas = render::renderToCanvas(*container);
    // Pixel row 80 is points 40 to 40.5: the strip, moved up 3, spans 37 to 40.5, and the white
    // bar above hides everything to 40.
    EXPECT_TRUE(near(canvas->colorAt(100, 80), Color(0.78, 0.78, 0.78))); // 40 ... 40.5
    EXPECT_EQ(canvas->pixelAt(100, 81), 0u);
    EXPECT_TRUE(near(canvas->colorAt(100, 79), Color::white()));

    // A blurred shadow of the bounds spreads beyond the strip, fading.
    bar->layer()->setShadowPath(std::nullopt);
    bar->layer()->setShadowRadius(6);
    bar->layer()->setShadowOffset({ 0, 3 });
    bar->layer()->setShadowColor(Color::black());
    bar->layer()->setShadowOpacity(0.5);
    canvas = render::renderToCanvas(*container);
    double nearEdge = at(*canvas, 50, 41).alpha;
    double further = at(*canvas, 50, 48).alpha;
    EXPECT_GT(nearEdge, further);
    EXPECT_GT(further, 0);
    // Even the darkest shadow pixel stays no stronger than the 0.5 opacity set above.
    EXPECT_LE(nearEdge, 0.5 + 0.01);
    // 59.5 lies 16.5 points below the shadow's shifted edge at 43, and the shadow must have faded
    // to nothing there.
    EXPECT_EQ(at(*canvas, 50, 59.5).alpha, 0);
}

TEST_F(RendererTest, DashedShapeLayerAlternatesDashesAndGaps)
{
    auto view = View::create({ 0, 0, 2, 40 });
    auto dash = ShapeLayer::create();
    dash->setFrame(view->bounds());
    dash->setStrokeColor(Color(0.96, 0.38, 0.13));
    dash->setFillColor(Color(0.96, 0.38, 0.13));
    dash->setLineDashPattern({ 5, 2 });
    dash->setLineWidth(2);
    dash->setPath(gfx::Path::line({ 1, 0 }, { 1, 40 }));
    view->layer()->addSublayer(dash);
    auto canvas = render::renderToCanvas(*view);
    // A 5-on, 2-off pattern repeats every 7 points: dashes at 0–5, 7–12 and 14–19, gaps at 5–7,
    // 12–14 and 19–21, which these and the next samples straddle.
    for (double y : { 1.0, 4.5, 8.0, 11.5, 15.0 })
        EXPECT_TRUE(near(at(*canvas, 1, y), Color(0.96, 0.38, 0.13))) << y;
    for (double y : { 5.5, 6.5, 12.5, 19.5 })
        EXPECT_EQ(at(*canvas, 1, y).alpha, 0) << y;

    // Even-odd fill leaves the inner rectangle of two nested ones empty.
    auto ring = ShapeLayer::create();
    gfx::Path path = gfx::Path::rect({ 0, 0, 2, 40 });
    // The inner rectangle spans 10 to 30, so under even-odd y = 5 is filled and y = 20 is empty.
    path.addRect({ 0, 10, 2, 20 });
    ring->setPath(path);
    ring->setFillRule(gfx::FillRule::EvenOdd);
    ring->setFillColor(Color::black());
    // The dashed layer is removed first, so only the ring draws.
    dash->removeFromSuperlayer();
    view->layer()->addSublayer(ring);
    canvas = render::renderToCanvas(*view);
    EXPECT_TRUE(near(at(*canvas, 1, 5), Color::black()));
    EXPECT_EQ(at(*canvas, 1, 20).alpha, 0);
}

TEST_F(RendererTest, EllipseMaskShowsTheImageOnlyInsideIt)
{
    auto image = gfx::Image::withColor(Color(0, 0.8, 0), { 10, 10 });
    auto view = ImageView::create(image);
    view->setFrame({ 0, 0, 40, 40 });
    view->setContentMode(ContentMode::ScaleToFill);
    auto mask = ShapeLayer::create();
    mask->setFrame(view->bounds());
    mask->setPath(gfx::Path::ellipse(view->bounds()));
    view->layer()->setMask(mask);
    auto canvas = render::renderToCanvas(*view);
    EXPECT_TRUE(near(at(*canvas, 20, 20), Color(0, 0.8, 0)));
    // (20, 1) is just inside the top of the ellipse inscribed in 40 × 40; (2, 2) and (38, 38) are
    // outside it in the corners.
    EXPECT_TRUE(near(at(*canvas, 20, 1), Color(0, 0.8, 0)));
    EXPECT_EQ(at(*canvas, 2, 2).alpha, 0);
    EXPECT_EQ(at(*canvas, 38, 38).alpha, 0);

    // A mask change alone redraws a window.
    auto window = Window::create({ 0, 0, 40, 40 });
    window->addSubview(view);
    // Clears the flag so that the following assertion sees only the effect of the mask's path
    // change.
    window->didRedraw();
    mask->setPath(gfx::Path::rect(view->bounds()));
    EXPECT_TRUE(window->needsRedraw());
}

TEST_F(RendererTest, ChineseLabelInksWithinTheSizeItAsksFor)
{
    auto label = Label::create();
    label->setText("扫描条码");
    label->setFont(gfx::Font::systemFontOfSize(20));
    label->sizeToFit();
    gfx::Size fitted = label->bounds().size;
    EXPECT_GT(fitted.width, 60);
    EXPECT_GT(fitted.height, 20);

    auto canvas = render::renderToCanvas(*label);
    // Ink bounds are measured in pixels, with the same threshold used for the wider label below.
    Rect ink = canvas->inkedPixelBounds(40);
    ASSERT_FALSE(ink.isNull());
    // Most of the width carries ink, and nothing was cut: the same label drawn in twice the
    // space inks the same pixels.
    EXPECT_GT(ink.width(), fitted.width * 2 * 0.8);
    auto wide = Label::create({ 0, 0, fitted.width * 2, fitted.height });
    wide->setText("扫描条码");
    wide->setFont(gfx::Font::systemFontOfSize(20));
    Rect wideInk = render::renderToCanvas(*wide)->inkedPixelBounds(40);
    // Identical ink in a label twice as wide means the fitted size cut nothing off.
    EXPECT_EQ(wideInk, ink);

    // Multi-line: a narrow width asks for more lines, and they are all drawn.
    auto multi = Label::create();
    multi->setNumberOfLines(0);
    multi->setText("将条码放入框内自动扫描将条码放入框内自动扫描");
    multi->setFont(gfx::Font::systemFontOfSize(14));
    // With numberOfLines 0 the label wraps within 80 points, and the height must exceed three
    // 14-point lines.
    gfx::Size tall = multi->sizeThatFits({ 80, 1000 });
    EXPECT_LE(tall.width, 80);
    EXPECT_GT(tall.height, 3 * 14);
    multi->setFrame({ { 0, 0 }, tall });
    Rect multiInk = render::renderToCanvas(*multi)->inkedPixelBounds(40);
    // The lowest ink, in pixels, has to reach into the last 14-point line, so the final line was
    // drawn too.
    EXPECT_GT(multiInk.maxY(), (tall.height - 14) * 2);

    std::filesystem::path png = std::filesystem::path(std::getenv("CRATEMILL_HOME")) / "label.png";
    EXPECT_TRUE(render::renderToPNG(*label, png.string()));
    auto loaded = gfx::Image::fromFile(png.string());
    ASSERT_TRUE(loaded);
    // The PNG read back from disk has the same pixel width as the canvas drawn directly.
    EXPECT_EQ(loaded->pixelWidth(), canvas->pixelWidth());
}

TEST_F(RendererTest, AnimationsAreDrawnAtTheirPresentationValues)
{
    auto root = View::create({ 0, 0, 100, 20 });
    auto box = View::create({ 0, 0, 20, 20 });
    box->setBackgroundColor(Color::black());
    root->addSubview(box);
    // A linear one-second animation moves the 20-point box's centre from 10 to 90 and its alpha
    // from 1 to 0.5.
    View::animate(1.0, 0, AnimationOptions::CurveLinear, [&] {
        box->setCenter({ 90, 10 });
        box->setAlpha(0.5);
    });
    advance(0.5);
    auto canvas = render::renderToCanvas(*root);
    // Half-way: the box covers 40 ... 60 at three quarters opacity.
    EXPECT_EQ(at(*canvas, 35, 10).alpha, 0);
    EXPECT_NEAR(at(*canvas, 50, 10).alpha, 0.75, 0.01);
    EXPECT_EQ(at(*canvas, 65, 10).alpha, 0);
    // 0.5 + 0.6 = 1.1 seconds passes the end, so the box is drawn at its final place and alpha.
    advance(0.6);
    canvas = render::renderToCanvas(*root);
    EXPECT_NEAR(at(*canvas, 90, 10).alpha, 0.5, 0.01);
}

TEST_F(RendererTest, WindowsAskForRedrawOnlyAfterChanges)
{
    auto window = Window::create({ 0, 0, 100, 100 });
    auto deep = View::create({ 0, 0, 10, 10 });
    auto middle = View::create({ 0, 0, 50, 50 });
    middle->addSubview(deep);
    window->addSubview(middle);
    EXPECT_TRUE(window->needsRedraw());
    window->didRedraw();
    EXPECT_FALSE(window->needsRedraw());
    // Time passing with nothing changed does not raise the flag.
    advance(1);
    EXPECT_FALSE(window->needsRedraw());
    deep->setBackgroundColor(Color::black());
    // A change two levels down the hierarchy still reaches the window.
    EXPECT_TRUE(window->needsRedraw());
    window->didRedraw();

    // A running animation raises the flag on every frame until it ends.
    View::animate(0.5, [&] { deep->setAlpha(0); });
    window->didRedraw();
    advance(0.1);
    EXPECT_TRUE(window->needsRedraw());
    window->didRedraw();
    advance(0.1);
    EXPECT_TRUE(window->needsRedraw());
    // After the animation ends and one redraw, a further second leaves the flag down.
    advance(1);
    window->didRedraw();
    advance(1);
    EXPECT_FALSE(window->needsRedraw());

    // Views outside the window do not touch it.
    auto loose = View::create({});
    loose->setBackgroundColor(Color::white());
    // Changes to a view with no window raise no window's flag.
    EXPECT_FALSE(window->needsRedraw());
}

TEST_F(RendererTest, KeyboardAndItsAccessoryViewCoverTheBottomOfTheirWindowOnly)
{
    auto window = Window::create();
    window->setBackgroundColor(Color::white());
    auto field = TextField::create({ 10, 100, 200, 30 });
    auto bar = View::create({ 0, 0, 375, 40 });
    bar->setBackgroundColor(Color(1, 0, 0));
    auto done = View::create({ 325, 0, 50, 40 });
    done->setBackgroundColor(Color(0, 0, 1));
    bar->addSubview(done);
    field->setInputAccessoryView(bar);
    window->addSubview(field);
    window->makeKeyAndVisible();

    // A second visible window that is not key, used to show that the keyboard is drawn only into
    // the first responder's window.
    auto other = Window::create();
    other->setBackgroundColor(Color::white());
    other->setHidden(false);
    ASSERT_TRUE(field->becomeFirstResponder());
    // The keyboard frame covers the bottom 256 points of 667, from 411, and includes the 40-point
    // accessory bar at its top.
    ASSERT_EQ(Keyboard::shared().frame(), (Rect { 0, 411, 375, 256 }));

    auto canvas = render::renderToCanvas(*window);
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(near(at(*canvas, 100, 400), Color::white()));
    // 431 falls in the accessory band, 411 to 451, and the blue done button spans 325 to 375 of
    // it.
    EXPECT_TRUE(near(at(*canvas, 100, 431), Color(1, 0, 0)));
    EXPECT_TRUE(near(at(*canvas, 350, 431), Color(0, 0, 1)));
    EXPECT_TRUE(near(at(*canvas, 100, 600), render::Renderer::KeyboardColor));
    // Another window is not covered.
    EXPECT_TRUE(near(at(*render::renderToCanvas(*other), 100, 600), Color::white()));

    ASSERT_TRUE(field->resignFirstResponder());
    canvas = render::renderToCanvas(*window);
    // Once the field resigns, neither the accessory nor the keyboard is drawn.
    EXPECT_TRUE(near(at(*canvas, 100, 431), Color::white()));
    EXPECT_TRUE(near(at(*canvas, 100, 600), Color::white()));
}

TEST_F(RendererTest, ImageViewContentModesPlaceTheImage)
{
    // 20 x 10: the left quarter red, the rest blue.
    auto source = gfx::Canvas::create({ 20, 10 }, 1);
    {
        auto p = source->painter();
        p.setFillColor(Color(0, 0, 1));
        p.fillRect({ 0, 0, 20, 10 });
        p.setFillColor(Color(1, 0, 0));
        p.fillRect({ 0, 0, 5, 10 });
    }
    auto image = source->makeImage();
    const Color white = Color::white(), red(1, 0, 0), blue(0, 0, 1);
    struct Case {
        ContentMode mode;
        bool clips;
        // Samples in the container's points: the image view is 40 x 40 at (20, 20).
        Color at25x25, at35x40, at25x45, at15x40;
    };
    const Case cases[] = {
        // Stretched over the whole view: red for its first 10 points.
        { ContentMode::ScaleToFill, false, red, blue, red, white },
        // 40 x 20 in the middle: the top and bottom bands stay empty.
        { ContentMode::ScaleAspectFit, false, white, blue, red, white },
        // 80 x 40 centred, so the red quarter falls left of the view: drawn there unless clipped.
        { ContentMode::ScaleAspectFill, false, blue, blue, blue, red },
        { ContentMode::ScaleAspectFill, true, blue, blue, blue, white },
    };
    // The image view spans 20 to 60 in the container. Stretched, the 5 red source pixels become 10
    // points, 20 to 30; aspect-fill makes the image 80 × 40, starting at x = 0, with red from 0 to
    // 20, so (15, 40) is red unless the view clips.
    for (const auto& c : cases) {
        // Tags each failure with mode × 10 plus the clip flag.
        SCOPED_TRACE(int(c.mode) * 10 + c.clips);
        auto container = View::create({ 0, 0, 80, 80 });
        container->setBackgroundColor(white);
        auto view = ImageView::create(Rect { 20, 20, 40, 40 });
        view->setImage(image);
        view->setContentMode(c.mode);
        view->setClipsToBounds(c.clips);
        container->addSubview(view);
        auto canvas = render::renderToCanvas(*container);
        ASSERT_TRUE(canvas);
        EXPECT_TRUE(near(at(*canvas, 25, 25), c.at25x25));
        EXPECT_TRUE(near(at(*canvas, 35, 40), c.at35x40));
        EXPECT_TRUE(near(at(*canvas, 25, 45), c.at25x45));
        EXPECT_TRUE(near(at(*canvas, 15, 40), c.at15x40));
    }
}

TEST_F(RendererTest, DrawRectPaintsInTheViewsSpaceAndSetNeedsDisplayAsksForAFrame)
{
    auto window = Window::create({ 0, 0, 100, 100 });
    window->setBackgroundColor(Color::white());
    auto view = SquareView::create({ 30, 40, 50, 50 });
    view->setBackgroundColor(Color(0, 1, 0));
    window->addSubview(view);
    window->setHidden(false);
    auto canvas = render::renderToCanvas(*window);
    // Rendering called drawRect exactly once.
    EXPECT_EQ(view->draws, 1);
    // The red square fills (30, 40) to (40, 50) on top of the green background.
    EXPECT_TRUE(near(at(*canvas, 35, 45), Color(1, 0, 0))); // over its own background
    EXPECT_TRUE(near(at(*canvas, 45, 55), Color(0, 1, 0)));
    EXPECT_TRUE(near(at(*canvas, 25, 45), Color::white()));

    window->didRedraw();
    view->color = Color(0, 0, 1);
    // Changing a field the view draws with does not by itself ask for a frame; setNeedsDisplay
    // below does.
    EXPECT_FALSE(window->needsRedraw());
    view->setNeedsDisplay();
    EXPECT_TRUE(window->needsRedraw());
    canvas = render::renderToCanvas(*window);
    EXPECT_TRUE(near(at(*canvas, 35, 45), Color(0, 0, 1)));
}
