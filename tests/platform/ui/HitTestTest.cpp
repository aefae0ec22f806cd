/*
 * Checks View::hitTest, which picks the view a point lands on given hidden state, alpha,
 * interaction, transforms, sibling order and running animations. It also checks point and rect
 * conversion between views through transforms and shifted bounds origins. Table cases rebuild a
 * fresh root, container and target each time, so one case's setup cannot affect the next, and the
 * virtual clock lets block animations be run to completion.
 */
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace ui;

namespace {

class HitTestTest : public VirtualClockFixture { };

}

TEST_F(HitTestTest, FindsTheFrontMostInteractiveView)
{
    struct Case {
        const char* name;
        std::function<void(View& target)> setup;
        gfx::Point point;
        bool hitsTarget;
    };
    // root 200 x 200 > container (50, 50, 100, 100) > target (10, 10, 40, 40); a point at
    // (70, 70) in root lies at (10, 10) inside the target.
    const Case cases[] = {
        { "plain", [](View&) {}, { 70, 70 }, true },
        { "hidden", [](View& t) { t.setHidden(true); }, { 70, 70 }, false },
        { "alpha below 0.01", [](View& t) { t.setAlpha(0.005); }, { 70, 70 }, false },
        { "alpha 0.01 still hit", [](View& t) { t.setAlpha(0.01); }, { 70, 70 }, true },
        { "no interaction", [](View& t) { t.setUserInteractionEnabled(false); }, { 70, 70 }, false },
        { "outside", [](View&) {}, { 105, 105 }, false },
        // Scaled twice about its center (30, 30) in the container: covers -10 ... 70 there.
        { "scaled reaches further", [](View& t) { t.setTransform(gfx::AffineTransform::scaling(2, 2)); }, { 115, 115 }, true },
        { "translated away", [](View& t) { t.setTransform(gfx::AffineTransform::translation(40, 0)); }, { 70, 70 }, false },
        { "translated to", [](View& t) { t.setTransform(gfx::AffineTransform::translation(40, 0)); }, { 110, 70 }, true },
        // Sticking out of the container (clipping off) is drawn but not touchable there.
        { "outside the superview", [](View& t) { t.setFrame({ 80, 10, 60, 40 }); }, { 160, 70 }, false },
        { "inside both", [](View& t) { t.setFrame({ 80, 10, 60, 40 }); }, { 140, 70 }, true },
    };
    // Other cases worked through: the target's frame spans 10 to 50 in the container. Translated
    // by 40 it spans 50 to 90, so root x 110, which is container x 60, hits it, while root x 70,
    // container x 20, misses.
    for (const auto& c : cases) {
        auto root = View::create({ 0, 0, 200, 200 });
        auto container = View::create({ 50, 50, 100, 100 });
        auto target = View::create({ 10, 10, 40, 40 });
        root->addSubview(container);
        container->addSubview(target);
        c.setup(*target);
        auto hit = root->hitTest(c.point);
        EXPECT_EQ(hit == target, c.hitsTarget) << c.name;
        // A miss must not fall through to null when the point is still inside the container: the
        // container itself is then the hit. For "outside", root (105, 105) is container (55, 55),
        // which lies inside the container's 100 x 100.
        if (!c.hitsTarget && container->pointInside(container->convertPointFromView(c.point, root))) {
            EXPECT_EQ(hit, container) << c.name;
        }
    }
}

TEST_F(HitTestTest, LaterSiblingWinsAndInteractionOffHidesTheSubtree)
{
    auto root = View::create({ 0, 0, 100, 100 });
    auto back = View::create({ 0, 0, 60, 60 });
    auto front = View::create({ 30, 30, 60, 60 });
    root->addSubview(back);
    root->addSubview(front);
    // At (40, 40) the two siblings overlap, and front wins because it was added later; (10, 10)
    // lies only in back.
    EXPECT_EQ(root->hitTest({ 40, 40 }), front);
    EXPECT_EQ(root->hitTest({ 10, 10 }), back);
    // bringSubviewToFront reorders the siblings, so back now wins the overlap.
    root->bringSubviewToFront(back);
    EXPECT_EQ(root->hitTest({ 40, 40 }), back);

    auto child = View::create({ 0, 0, 10, 10 });
    back->addSubview(child);
    // With interaction off on back, its child is skipped too, and (5, 5) falls through to root.
    back->setUserInteractionEnabled(false);
    EXPECT_EQ(root->hitTest({ 5, 5 }), root);
}

TEST_F(HitTestTest, BlockAnimationsBlockTouchesUnlessAllowed)
{
    auto root = View::create({ 0, 0, 100, 100 });
    auto view = View::create({ 0, 0, 50, 50 });
    root->addSubview(view);
    View::animate(1.0, [&] { view->setAlpha(0.5); });
    // While a block animation is running, its view is not hit; 1.1 s is past the 1.0 s duration,
    // so after that it can be hit again.
    EXPECT_EQ(root->hitTest({ 10, 10 }), root);
    advance(1.1);
    EXPECT_EQ(root->hitTest({ 10, 10 }), view);

    // AllowUserInteraction keeps the view hittable during the animation.
    View::animate(1.0, 0, AnimationOptions::AllowUserInteraction, [&] { view->setAlpha(1); });
    EXPECT_EQ(root->hitTest({ 10, 10 }), view);
}

TEST_F(HitTestTest, PointsAndRectsConvertThroughTransformsAndBoundsOrigins)
{
    auto root = View::create({ 0, 0, 400, 400 });
    auto scaled = View::create({ 100, 100, 100, 100 });
    scaled->setTransform(gfx::AffineTransform::scaling(2, 2));
    auto rotated = View::create({ 0, 0, 40, 20 });
    rotated->setTransform(gfx::AffineTransform::rotation(std::numbers::pi / 2));
    auto shifted = View::create({ 5, 5, 10, 10 });
    // Moving the bounds origin to x 10 shifts where scaled's subviews appear, which the worked
    // conversion below uses.
    scaled->setBounds({ 10, 0, 100, 100 }); // scrolled 10 points right
    root->addSubview(scaled);
    scaled->addSubview(rotated);
    rotated->addSubview(shifted);

    // rotated's own (0, 0) corner: 20 left and 10 up of its center (20, 10), turned a quarter
    // clockwise gives (10, -20) from the center -> (30, -10) in scaled's bounds; scaled's
    // bounds start at x 10 and map 2:1 around its center (150, 150) -> (150 + 2 * (30 - 60),
    // 150 + 2 * (-10 - 50)) = (90, 30).
    gfx::Point p = rotated->convertPointToView({ 0, 0 }, root);
    EXPECT_NEAR(p.x, 90, 1e-9);
    EXPECT_NEAR(p.y, 30, 1e-9);

    // Round trips through the deepest view, both directions, and between siblings' trees.
    for (gfx::Point q : { gfx::Point { 1, 2 }, gfx::Point { -30, 17.5 }, gfx::Point { 250, 3 } }) {
        gfx::Point there = shifted->convertPointFromView(q, root);
        gfx::Point back = shifted->convertPointToView(there, root);
        EXPECT_NEAR(back.x, q.x, 1e-9);
        EXPECT_NEAR(back.y, q.y, 1e-9);
        // Converting out to nullptr from shifted and back in from nullptr into root must give the
        // same point as the direct path.
        gfx::Point viaNull = root->convertPointFromView(shifted->convertPointToView(there, nullptr), nullptr);
        EXPECT_NEAR(viaNull.x, q.x, 1e-9);
    }

    // A rect is the box around its converted corners: 10 x 10 turned and doubled is 20 x 20.
    gfx::Rect r = shifted->convertRectToView(shifted->bounds(), root);
    EXPECT_NEAR(r.width(), 20, 1e-9);
    EXPECT_NEAR(r.height(), 20, 1e-9);
    gfx::Rect back = shifted->convertRectFromView(r, root);
    EXPECT_NEAR(back.width(), 10, 1e-9);
}
