#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/Rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace gfx;

namespace {

void expectNear(Point a, Point b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
}

void expectNear(const Rect& a, const Rect& b, const char* what)
{
    EXPECT_NEAR(a.x(), b.x(), 1e-9) << what;
    EXPECT_NEAR(a.y(), b.y(), 1e-9) << what;
    EXPECT_NEAR(a.width(), b.width(), 1e-9) << what;
    EXPECT_NEAR(a.height(), b.height(), 1e-9) << what;
}

}

TEST(Geometry, TransformsMapPointsInTheirStatedOrder)
{
    const double quarter = std::numbers::pi / 2;
    struct Case {
        const char* what;
        AffineTransform t;
        Point in;
        Point out;
    } cases[] = {
        { "translate", AffineTransform::translation(10, -5), { 1, 2 }, { 11, -3 } },
        { "scale", AffineTransform::scaling(2, 3), { 1, 2 }, { 2, 6 } },
        // y grows downwards: a quarter turn takes the x axis onto the y axis.
        { "rotate", AffineTransform::rotation(quarter), { 1, 0 }, { 0, 1 } },
        // scaled() puts the scale before the existing translation.
        { "translate then scale", AffineTransform::translation(10, 0).scaled(2, 2), { 1, 1 }, { 12, 2 } },
        // concat applies the receiver first.
        { "scale concat translate", AffineTransform::scaling(2, 2).concat(AffineTransform::translation(10, 0)), { 1, 1 }, { 12, 2 } },
        { "translate concat scale", AffineTransform::translation(10, 0).concat(AffineTransform::scaling(2, 2)), { 1, 1 }, { 22, 2 } },
        { "rotate about a point", AffineTransform::translation(-5, -5).concat(AffineTransform::rotation(quarter)).concat(AffineTransform::translation(5, 5)), { 6, 5 }, { 5, 6 } },
    };
    for (auto& c : cases) {
        expectNear(c.t.apply(c.in), c.out, c.what);
        ASSERT_TRUE(c.t.isInvertible()) << c.what;
        expectNear(c.t.inverted().apply(c.out), c.in, c.what);
        EXPECT_TRUE(c.t.concat(c.t.inverted()).apply(Point { 3, -7 }).distanceTo({ 3, -7 }) < 1e-9) << c.what;
    }
    AffineTransform flat = AffineTransform::scaling(0, 1);
    EXPECT_FALSE(flat.isInvertible());
    EXPECT_EQ(flat.inverted(), flat);
    expectNear(AffineTransform::rotation(quarter).apply(Rect(0, 0, 10, 20)), Rect(-20, 0, 20, 10), "rect bounds");
}

TEST(Geometry, RectOperations)
{
    Rect r(10, 20, 30, 40);
    EXPECT_EQ(r.minX(), 10);
    EXPECT_EQ(r.midX(), 25);
    EXPECT_EQ(r.maxX(), 40);
    EXPECT_EQ(r.minY(), 20);
    EXPECT_EQ(r.midY(), 40);
    EXPECT_EQ(r.maxY(), 60);
    // Negative sizes read as their standardized rectangle.
    Rect flipped(40, 60, -30, -40);
    EXPECT_EQ(flipped.minX(), 10);
    EXPECT_EQ(flipped.maxY(), 60);
    EXPECT_EQ(flipped.standardized(), r);

    struct Case {
        const char* what;
        Rect got;
        Rect want;
    } cases[] = {
        { "inset", r.insetBy(5, 10), Rect(15, 30, 20, 20) },
        { "outset", r.insetBy(-5, -5), Rect(5, 15, 40, 50) },
        { "edge insets", r.inset({ 1, 2, 3, 4 }), Rect(12, 21, 24, 36) },
        { "offset", r.offsetBy(-10, 5), Rect(0, 25, 30, 40) },
        { "union", r.unionWith(Rect(0, 0, 5, 5)), Rect(0, 0, 40, 60) },
        { "union with null", Rect::null().unionWith(r), r },
        { "intersection", r.intersection(Rect(30, 50, 100, 100)), Rect(30, 50, 10, 10) },
        { "integral", Rect(0.5, 1.2, 10.2, 3.3).integral(), Rect(0, 1, 11, 4) },
    };
    for (auto& c : cases)
        expectNear(c.got, c.want, c.what);

    EXPECT_TRUE(r.insetBy(20, 0).isNull()) << "inset past the middle";
    EXPECT_TRUE(r.intersection(Rect(100, 100, 1, 1)).isNull());
    EXPECT_FALSE(r.intersects(Rect(40, 20, 5, 5))) << "touching edges do not overlap";
    EXPECT_TRUE(r.intersects(Rect(39, 59, 5, 5)));
    EXPECT_TRUE(Rect(0, 0, 0, 10).isEmpty());
    EXPECT_FALSE(r.isEmpty());

    EXPECT_TRUE(r.contains(Point { 10, 20 })) << "minimum edges are inside";
    EXPECT_FALSE(r.contains(Point { 40, 30 })) << "maximum edges are outside";
    EXPECT_TRUE(r.contains(Rect(10, 20, 30, 40)));
    EXPECT_FALSE(r.contains(Rect(9, 20, 5, 5)));
}

TEST(Geometry, ArcsAndRoundedRectsFollowTheScreenOrientation)
{
    // A clockwise half arc from the right to the left of the centre passes below it (y down).
    Path arc;
    arc.addArc({ 0, 0 }, 10, 0, std::numbers::pi, true);
    Rect b = arc.bounds();
    EXPECT_NEAR(b.minY(), 0, 1e-6);
    EXPECT_NEAR(b.maxY(), 10, 1e-3);
    Path counter;
    counter.addArc({ 0, 0 }, 10, 0, std::numbers::pi, false);
    EXPECT_NEAR(counter.bounds().minY(), -10, 1e-3);
    EXPECT_NEAR(counter.bounds().maxY(), 0, 1e-6);

    Path rounded = Path::roundedRect(Rect(0, 0, 100, 50), 20, RectCornerTopLeft);
    EXPECT_FALSE(rounded.contains({ 1, 1 })) << "rounded corner";
    EXPECT_TRUE(rounded.contains({ 99, 1 })) << "square corner";
    EXPECT_TRUE(rounded.contains({ 1, 49 }));

    Path ring = Path::ellipse(Rect(0, 0, 100, 100));
    ring.addEllipse(Rect(25, 25, 50, 50));
    EXPECT_FALSE(ring.contains({ 50, 50 }, FillRule::EvenOdd));
    EXPECT_TRUE(ring.contains({ 50, 50 }, FillRule::NonZero));
    EXPECT_TRUE(ring.contains({ 10, 50 }, FillRule::EvenOdd));

    Path moved = Path::rect(Rect(0, 0, 10, 10)).transformed(AffineTransform::translation(5, 5).scaled(2, 1));
    expectNear(moved.bounds(), Rect(5, 5, 20, 10), "transformed path");
}

TEST(Color, FromHexUsesTheLowTwentyFourBits)
{
    Color c = Color::fromHex(0xEB4646);
    EXPECT_DOUBLE_EQ(c.red, 235 / 255.0);
    EXPECT_DOUBLE_EQ(c.green, 70 / 255.0);
    EXPECT_DOUBLE_EQ(c.blue, 70 / 255.0);
    EXPECT_DOUBLE_EQ(c.alpha, 1.0);
    EXPECT_EQ(Color::fromHex(0x1FFFFFF), Color::white());
    EXPECT_EQ(Color::fromHex(0x123456).toARGB32(), 0xFF123456u);
    EXPECT_TRUE(Color(0.5, 0.5, 0.5).isClose(Color::gray()));
    EXPECT_TRUE(Color(0.501, 0.5, 0.5).isClose(Color::gray()));
    EXPECT_FALSE(Color(0.51, 0.5, 0.5).isClose(Color::gray()));
    EXPECT_EQ(Color::black().withAlpha(0.3).alpha, 0.3);
    EXPECT_EQ(Color::fromARGB32(0x80FF0000).toARGB32(), 0x80FF0000u);
}
