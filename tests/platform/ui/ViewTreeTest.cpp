/*
 * Tests the view tree: how autoresizing masks share a superview's size change, when layout runs,
 * the order of move hooks, how subview order matches layer order, tag lookup, inherited tint and
 * observable properties, and main-thread checks. CountingView overrides the layout and move hooks
 * and records each call, so tests can assert how often and in what order the tree calls them.
 * Every test runs under VirtualClockFixture, and those that need queued work use the main run loop
 * to drain it.
 */
#include "platform/foundation/Check.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ui;
using gfx::Rect;

namespace {

// Keeps a count of layout passes and a list of move-hook calls, each tagged by whether the window
// or superview argument, or the current one, is set.
class CountingView : public View {
public:
    static std::shared_ptr<CountingView> create(const Rect& frame) { return make<CountingView>(frame); }
    int layouts { 0 };
    std::vector<std::string> moves;
    void layoutSubviews() override { ++layouts; }
    void willMoveToWindow(const std::shared_ptr<Window>& w) override { moves.push_back(w ? "willWindow" : "willNoWindow"); }
    void didMoveToWindow() override { moves.push_back(window() ? "didWindow" : "didNoWindow"); }
    void willMoveToSuperview(const std::shared_ptr<View>& s) override { moves.push_back(s ? "willSuper" : "willNoSuper"); }
    void didMoveToSuperview() override { moves.push_back(superview() ? "didSuper" : "didNoSuper"); }

protected:
    CountingView() = default;
    // View's make factory builds subclasses through their protected constructor, so View must be a
    // friend.
    friend class View;
};

class ViewTreeTest : public VirtualClockFixture { };

}

// Each case builds a fresh parent and child, so no case can affect the next one.
TEST_F(ViewTreeTest, AutoresizingSharesTheChangeAmongFlexibleParts)
{
    struct Case {
        const char* name;
        unsigned mask;
        Rect expected;
    };
    // Superview 100 x 100 grows to 200 x 150; the child starts at (10, 20, 30, 40).
    const Case cases[] = {
        { "none", AutoresizingNone, { 10, 20, 30, 40 } },
        { "width", AutoresizingFlexibleWidth, { 10, 20, 130, 40 } },
        { "height", AutoresizingFlexibleHeight, { 10, 20, 30, 90 } },
        { "left margin", AutoresizingFlexibleLeftMargin, { 110, 20, 30, 40 } },
        { "top margin", AutoresizingFlexibleTopMargin, { 10, 70, 30, 40 } },
        { "right margin stays", AutoresizingFlexibleRightMargin, { 10, 20, 30, 40 } },
        // Left 10, width 30, right 60: the 100 extra points go 10:30:60.
        { "all horizontal", AutoresizingFlexibleLeftMargin | AutoresizingFlexibleWidth | AutoresizingFlexibleRightMargin,
            { 20, 20, 60, 40 } },
        // Left 10 and right 60 share 100 in proportion: the view moves by 100 * 10 / 70.
        { "both margins", AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin,
            { 10 + 100.0 * 10 / 70, 20, 30, 40 } },
        { "width and height", AutoresizingFlexibleWidth | AutoresizingFlexibleHeight, { 10, 20, 130, 90 } },
    };
    // The parent grows by 100 in width and 50 in height. Flexible parts share each extra amount in
    // proportion to their current sizes. In "width", the width takes all 100 and goes 30 to 130.
    // In "both margins", the left margin gets 100 * 10 / 70 ≈ 14.29, so x ≈ 24.29, which needs the
    // tolerance below.
    for (const auto& c : cases) {
        auto parent = View::create({ 0, 0, 100, 100 });
        auto child = View::create({ 10, 20, 30, 40 });
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame({ 0, 0, 200, 150 });
        Rect f = child->frame();
        EXPECT_NEAR(f.x(), c.expected.x(), 1e-9) << c.name;
        EXPECT_NEAR(f.y(), c.expected.y(), 1e-9) << c.name;
        EXPECT_NEAR(f.width(), c.expected.width(), 1e-9) << c.name;
        EXPECT_NEAR(f.height(), c.expected.height(), 1e-9) << c.name;
    }

    // Off for the superview: nothing moves.
    auto parent = View::create({ 0, 0, 100, 100 });
    auto child = View::create({ 10, 20, 30, 40 });
    child->setAutoresizingMask(AutoresizingFlexibleWidth);
    // With autoresizing off, even a child with a flexible width keeps its frame when the parent's
    // bounds change.
    parent->setAutoresizesSubviews(false);
    parent->addSubview(child);
    parent->setBounds({ 0, 0, 300, 100 });
    EXPECT_EQ(child->frame(), Rect(10, 20, 30, 40));
}

TEST_F(ViewTreeTest, LayoutRunsOnTheLoopForViewsInAWindowAndOnDemandOtherwise)
{
    auto window = Window::create();
    auto view = CountingView::create({ 0, 0, 50, 50 });
    // Adding a view to a window only schedules layout. The pass runs once the main loop drains.
    window->addSubview(view);
    EXPECT_EQ(view->layouts, 0);
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(view->layouts, 1);
    EXPECT_FALSE(view->needsLayout());

    // A size change asks for layout; several requests give one pass.
    view->setFrame({ 0, 0, 60, 50 });
    // A size change, an explicit request and a move all merge into one pending flag, so the next
    // drain lays out once. A second drain finds nothing to do.
    view->setNeedsLayout();
    view->setFrame({ 5, 0, 60, 50 }); // moving without resizing asks for nothing more
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(view->layouts, 2);
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(view->layouts, 2);

    // Outside a window nothing happens until layoutIfNeeded, which reaches the subtree.
    auto loose = CountingView::create({ 0, 0, 10, 10 });
    auto inner = CountingView::create({ 0, 0, 5, 5 });
    loose->addSubview(inner);
    // A view outside any window is never laid out by the loop.
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(loose->layouts, 0);
    // Laying out the outer view also lays out the inner one, whose request dates from its
    // creation.
    loose->layoutIfNeeded();
    EXPECT_EQ(loose->layouts, 1);
    EXPECT_EQ(inner->layouts, 1);
}

TEST_F(ViewTreeTest, MoveHooksComeInOrderAndWindowHooksReachTheSubtree)
{
    auto window = Window::create();
    auto parent = CountingView::create({});
    auto child = CountingView::create({});
    parent->addSubview(child);
    // Building the subtree already fired hooks, so the lists are cleared to record only the move
    // into the window.
    parent->moves.clear();
    child->moves.clear();

    window->addSubview(parent);
    // The view that is moved gets both superview hooks and window hooks: both will-hooks come
    // before both did-hooks, superview before window. Its child's superview stays the same, so the
    // child gets window hooks only.
    EXPECT_EQ(parent->moves, (std::vector<std::string> { "willSuper", "willWindow", "didSuper", "didWindow" }));
    EXPECT_EQ(child->moves, (std::vector<std::string> { "willWindow", "didWindow" }));
    EXPECT_EQ(child->window(), window);

    child->moves.clear();
    parent->removeFromSuperview();
    // Removing the parent from the window takes the window away from the whole subtree, so the
    // child sees the window hooks again, this time with no window.
    EXPECT_EQ(child->moves, (std::vector<std::string> { "willNoWindow", "didNoWindow" }));
    EXPECT_EQ(child->window(), nullptr);
    EXPECT_EQ(window->subviews().size(), 0u);
}

TEST_F(ViewTreeTest, SubviewOrderMatchesLayerOrderWithFreeStandingSublayers)
{
    auto parent = View::create({ 0, 0, 100, 100 });
    auto a = View::create({});
    auto b = View::create({});
    auto c = View::create({});
    parent->addSubview(a);
    auto extra = ShapeLayer::create();
    // Layers added straight to the layer have no view. Subview calls must keep them where they are
    // and order only the view layers around them.
    parent->layer()->addSublayer(extra); // above a
    parent->addSubview(b);
    auto bottom = Layer::create();
    parent->layer()->insertSublayer(bottom, 0);

    // Before this call the sublayers are [bottom, a, extra, b]. c's layer goes just below b's,
    // which gives the five layers checked below.
    parent->insertSubviewBelow(c, b);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>> { a, c, b }));
    auto& layers = parent->layer()->sublayers();
    ASSERT_EQ(layers.size(), 5u);
    EXPECT_EQ(layers[0], bottom);
    EXPECT_EQ(layers[1], a->layer());
    EXPECT_EQ(layers[2], extra);
    EXPECT_EQ(layers[3], c->layer());
    EXPECT_EQ(layers[4], b->layer());

    parent->bringSubviewToFront(a);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>> { c, b, a }));
    EXPECT_EQ(parent->layer()->sublayers().back(), a->layer());

    // Sending b to the back puts its layer below the free-standing bottom layer as well.
    parent->sendSubviewToBack(b);
    EXPECT_EQ(parent->subviews().front(), b);
    EXPECT_EQ(parent->layer()->sublayers().front(), b->layer());

    // The index counts subviews only. Subviews [b, c, a] become [b, a, c].
    parent->insertSubview(a, 1);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>> { b, a, c }));

    // Moving a view to another parent takes it out of the first.
    auto other = View::create({});
    // Adding c to another parent also moves its layer, and the first parent's subview count drops
    // from 3 to 2.
    other->addSubview(c);
    EXPECT_EQ(parent->subviews().size(), 2u);
    EXPECT_EQ(c->superview(), other);
    EXPECT_EQ(c->layer()->superlayer(), other->layer());

    // A view cannot be put inside itself or its descendants.
    a->addSubview(parent);
    EXPECT_EQ(parent->superview(), nullptr);
}

TEST_F(ViewTreeTest, TagsTintAndObservableProperties)
{
    auto root = View::create({});
    auto a = View::create({});
    auto b = View::create({});
    b->setTag(7);
    a->addSubview(b);
    root->addSubview(a);
    // The tag search goes through the whole subtree, not only direct children, and gives null when
    // no view has the tag.
    EXPECT_EQ(root->viewWithTag(7), b);
    EXPECT_EQ(root->viewWithTag(8), nullptr);

    // A view with no tint of its own takes the nearest ancestor's tint. Clearing a's tint with
    // nullopt lets the root's red show through again.
    root->setTintColor(gfx::Color(1, 0, 0));
    EXPECT_EQ(b->tintColor(), gfx::Color(1, 0, 0));
    a->setTintColor(gfx::Color(0, 1, 0));
    EXPECT_EQ(b->tintColor(), gfx::Color(0, 1, 0));
    a->setTintColor(std::nullopt);
    EXPECT_EQ(b->tintColor(), gfx::Color(1, 0, 0));

    std::vector<Rect> frames;
    std::vector<gfx::Point> centers;
    std::vector<bool> hidden;
    // Each subscription receives the current value first, which is why the lists start with
    // Rect(), the zero point and false.
    auto d1 = b->rx_frame().subscribeNext([&](const Rect& r) { frames.push_back(r); });
    auto d2 = b->rx_center().subscribeNext([&](const gfx::Point& p) { centers.push_back(p); });
    auto d3 = b->rx_hidden().subscribeNext([&](bool h) { hidden.push_back(h); });
    b->setFrame({ 10, 10, 20, 20 });
    // Bounds 40 wide around the center (20, 20) give the frame x = 20 - 40 / 2 = 0. The center
    // does not change, so it emits nothing. The second setHidden(true) repeats the same value and
    // emits nothing either.
    b->setBounds({ 0, 0, 40, 20 }); // frame changes, center does not
    b->setHidden(true);
    b->setHidden(true);
    EXPECT_EQ(frames, (std::vector<Rect> { Rect(), Rect(10, 10, 20, 20), Rect(0, 10, 40, 20) }));
    EXPECT_EQ(centers, (std::vector<gfx::Point> { {}, { 20, 20 } }));
    EXPECT_EQ(hidden, (std::vector<bool> { false, true }));

    // A label's text is observable whichever way it is set; an image view's image too.
    auto label = Label::create();
    std::vector<std::string> texts;
    auto d4 = label->rx_text().subscribeNext([&](const std::string& t) { texts.push_back(t); });
    label->setText("北京");
    gfx::TextAttributes red;
    red.color = gfx::Color(1, 0, 0);
    label->setAttributedText(gfx::AttributedString("上海", red));
    // Only the plain text is observed, so a change of attributes alone emits nothing, and clearing
    // the attributed text emits "".
    label->setAttributedText(gfx::AttributedString("上海")); // same string, other look
    label->setAttributedText(std::nullopt);
    EXPECT_EQ(texts, (std::vector<std::string> { "", "北京", "上海", "" }));

    auto first = gfx::Image::withColor(gfx::Color::black()), second = gfx::Image::withColor(gfx::Color::white());
    auto imageView = ImageView::create(first);
    std::vector<std::shared_ptr<gfx::Image>> images;
    auto d5 = imageView->rx_image().subscribeNext([&](const std::shared_ptr<gfx::Image>& i) { images.push_back(i); });
    imageView->setImage(second);
    // Setting the same image a second time emits nothing. Null is emitted like any other value.
    imageView->setImage(second);
    imageView->setImage(nullptr);
    EXPECT_EQ(images, (std::vector<std::shared_ptr<gfx::Image>> { first, second, nullptr }));
}

TEST_F(ViewTreeTest, ChangingTheTreeOffTheMainThreadIsAProgrammerError)
{
    if (!fnd::checksEnabled)
        GTEST_SKIP() << "checks are compiled out in this build";
    // The calls below run on a new thread inside the death test, and the threadsafe style handles
    // that.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto parent = View::create({ 0, 0, 100, 100 });
    auto child = View::create({ 0, 0, 10, 10 });
    auto other = View::create({ 0, 0, 10, 10 });
    parent->addSubview(child);
    // Each failing call runs in a forked child process, so this process's tree stays as it was, as
    // the last line checks.
    EXPECT_DEATH(std::thread([&] { child->removeFromSuperview(); }).join(), "removeFromSuperview: check failed: main thread only");
    EXPECT_DEATH(std::thread([&] { parent->addSubview(other); }).join(), "addSubview: check failed: main thread only");
    EXPECT_DEATH(std::thread([&] { child->setFrame({ 5, 5, 10, 10 }); }).join(), "setFrame: check failed: main thread only");
    EXPECT_EQ(child->superview(), parent);
}
