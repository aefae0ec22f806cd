/*
 * Tests a constraint layout engine. Views get constraints through a maker callback, and a later
 * layoutIfNeeded on an ancestor resolves them into frames. The tests cover a table of one-view
 * layouts, a stepper row whose label and icon take their intrinsic sizes, and run-time changes to
 * constants that mark layout as needed. A last test has a window lay out on its own main loop,
 * driven by the virtual clock.
 */
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace ui;
using A = LayoutAttribute;

namespace {

class ConstraintTest : public VirtualClockFixture {
protected:
    // The shared application is reset before the base TearDown runs, so the reset happens while
    // the virtual clock fixture is still in place.
    void TearDown() override
    {
        Application::sharedApplication()->resetForTesting();
        VirtualClockFixture::TearDown();
    }
};

}

TEST_F(ConstraintTest, ResolvesATableOfLayouts)
{
    // Each case gets fresh views and is checked against the frame that the constraints alone must
    // give `view`, inside a 375 x 667 superview.
    struct Case {
        const char* name;
        // Builds constraints on `view` (and may use `sibling`, a 40 x 30 view at (10, 20)
        // that has no constraints, or `other`, which the case may constrain).
        std::function<void(View& view, const std::shared_ptr<View>& super, const std::shared_ptr<View>& sibling,
            const std::shared_ptr<View>& other)>
            build;
        gfx::Rect expected;
    };
    // Worked numbers for the expected frames. An inset of 15 gives 375 - 30 = 345 by 667 - 30 =
    // 637. Centring 100 x 50 gives ((375 - 100) / 2, (667 - 50) / 2) = (137.5, 308.5). The
    // sibling's bottom is 20 + 30 = 50, so top = 58, and its centre x of 30 puts a 20-wide view at
    // x = 20. Half width is 187.5, with its right edge at 365, so x = 177.5. Height 375 / 5 = 75
    // on bottom 667 gives y = 592.
    const Case cases[] = {
        { "edges inset",
            [](View& v, auto&, auto&, auto&) { v.makeConstraints([](ConstraintMaker& m) { m.edges.equalToSuperview().inset(15); }); },
            { 15, 15, 345, 637 } },
        { "top offset, sides inset, fixed height",
            [](View& v, auto& super, auto&, auto&) {
                // The superview is referenced both directly (equalTo(super)) and through
                // equalToSuperview; both must resolve to the same view.
                v.makeConstraints([&](ConstraintMaker& m) {
                    m.top.equalTo(super).offset(10);
                    m.attributes({ A::Left, A::Right }).equalToSuperview().inset(15);
                    m.height.equalTo(44);
                });
            },
            { 15, 10, 345, 44 } },
        { "centred with a size",
            [](View& v, auto&, auto&, auto&) {
                v.makeConstraints([](ConstraintMaker& m) {
                    m.center.equalToSuperview();
                    m.size.equalTo(gfx::Size { 100, 50 });
                });
            },
            { 137.5, 308.5, 100, 50 } },
        { "aspect ratio from the own height",
            [](View& v, auto&, auto&, auto&) {
                v.makeConstraints([](ConstraintMaker& m) {
                    m.left.equalTo(5);
                    m.top.equalTo(0);
                    m.height.equalTo(40);
                    // The width refers to the view's own height attribute, so the height must be
                    // resolved first: 40 * 1.5 = 60.
                    m.width.equalTo(m.height).multipliedBy(1.5);
                });
            },
            { 5, 0, 60, 40 } },
        { "below a sibling, aligned on its centre",
            [](View& v, auto&, auto& sibling, auto&) {
                v.makeConstraints([&](ConstraintMaker& m) {
                    m.top.equalTo(sibling, A::Bottom).offset(8);
                    m.centerX.equalTo(ViewAttribute { sibling, A::CenterX });
                    m.size.equalTo(gfx::Size { 20, 10 });
                });
            },
            { 20, 58, 20, 10 } },
        { "half the superview's width from the right",
            [](View& v, auto& super, auto&, auto&) {
                v.makeConstraints([&](ConstraintMaker& m) {
                    m.right.equalToSuperview().offset(-10);
                    m.width.equalTo(super).multipliedBy(0.5);
                    m.bottom.equalToSuperview();
                    m.height.equalTo(super, A::Width).dividedBy(5);
                });
            },
            { 177.5, 592, 187.5, 75 } },
        { "between constrained siblings that come later",
            [](View& v, auto&, auto&, auto& other) {
                // `other` is added after `view` and is constrained too: resolved first anyway.
                other->makeConstraints([](ConstraintMaker& m) {
                    // `other` resolves to a 50 x 50 square at (100, 200), so its left edge is 100
                    // and its centre y is 225.
                    m.left.equalTo(100);
                    m.top.equalTo(200);
                    m.size.equalTo(gfx::Size { 50, 50 });
                });
                // Left 0 and right 100 - 1 give a width of 99. The height is 50 - 20 = 30, centred
                // on 225, which gives y = 210.
                v.makeConstraints([&](ConstraintMaker& m) {
                    m.left.equalToSuperview();
                    m.right.equalTo(other, A::Left).offset(-1);
                    m.centerY.equalTo(other);
                    m.height.equalTo(other).offset(-20);
                });
            },
            { 0, 210, 99, 30 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto super = View::create({ 0, 0, 375, 667 });
        auto sibling = View::create({ 10, 20, 40, 30 });
        // The placeholder frame differs from every expected frame, so a passing case shows the
        // constraints replaced it.
        auto view = View::create({ 1, 2, 3, 4 });
        auto other = View::create({ 0, 0, 1, 1 });
        super->addSubview(sibling);
        super->addSubview(view);
        // `other` is added last, so in the final case it comes after `view` in the subview order.
        super->addSubview(other);
        c.build(*view, super, sibling, other);
        super->layoutIfNeeded();
        EXPECT_EQ(view->frame(), c.expected);
        // An unconstrained subview keeps the frame it was created with through its superview's
        // layout.
        EXPECT_EQ(sibling->frame(), (gfx::Rect { 10, 20, 40, 30 }));
    }
}

// The plus button spans 120 - 28 = 92 to 120 and the minus button spans 0 to 28. The field fills
// from 28 + 1 = 29 to 92 - 1 = 91, a width of 62.
TEST_F(ConstraintTest, StepperRowAndIntrinsicSizes)
{
    // Minus button, field and plus button in a bordered box.
    auto box = View::create({ 0, 0, 120, 30 });
    auto minus = Button::create(ButtonType::Custom);
    auto plus = Button::create(ButtonType::Custom);
    auto field = View::create();
    box->addSubview(minus);
    box->addSubview(plus);
    box->addSubview(field);
    // The plus button is constrained before the minus button and the field, so the result does not
    // depend on the order in which constraints are made.
    plus->makeConstraints([](ConstraintMaker& m) {
        m.attributes({ A::Right, A::Top, A::Bottom }).equalToSuperview();
        m.width.equalTo(28);
    });
    minus->makeConstraints([](ConstraintMaker& m) {
        m.attributes({ A::Left, A::Top, A::Bottom }).equalToSuperview();
        m.width.equalTo(28);
    });
    field->makeConstraints([&](ConstraintMaker& m) {
        m.left.equalTo(minus, A::Right).offset(1);
        m.right.equalTo(plus, A::Left).offset(-1);
        m.attributes({ A::Top, A::Bottom }).equalToSuperview();
    });
    box->layoutIfNeeded();
    EXPECT_EQ(minus->frame(), (gfx::Rect { 0, 0, 28, 30 }));
    EXPECT_EQ(plus->frame(), (gfx::Rect { 92, 0, 28, 30 }));
    EXPECT_EQ(field->frame(), (gfx::Rect { 29, 0, 62, 30 }));

    // Resizing the box lays it out again.
    box->setFrame({ 0, 0, 200, 30 });
    box->layoutIfNeeded();
    EXPECT_EQ(field->frame(), (gfx::Rect { 29, 0, 142, 30 }));

    // Only positioned: the size is the intrinsic one, and follows a new text.
    auto label = Label::create();
    label->setText("数量");
    box->addSubview(label);
    // No size constraint is given, so the label's width and height come from its intrinsic content
    // size.
    label->makeConstraints([](ConstraintMaker& m) {
        m.left.equalTo(4);
        m.centerY.equalToSuperview();
    });
    box->layoutIfNeeded();
    gfx::Size natural = label->intrinsicContentSize();
    ASSERT_GT(natural.width, 0);
    // The centre y of the 30-high box is 15, so the top of the label is 15 minus half its natural
    // height.
    EXPECT_EQ(label->frame(), (gfx::Rect { 4, 15 - natural.height / 2, natural.width, natural.height }));
    // The label invalidates its own intrinsic size when its text, font or attributed text change.
    label->setText("数量数量");
    box->layoutIfNeeded();
    EXPECT_GT(label->frame().width(), natural.width);
    gfx::Rect longer = label->frame();
    label->setFont(gfx::Font::systemFontOfSize(30));
    box->layoutIfNeeded();
    EXPECT_GT(label->frame().height(), longer.height());
    EXPECT_GT(label->frame().width(), longer.width());
    label->setAttributedText(gfx::AttributedString("数"));
    box->layoutIfNeeded();
    EXPECT_LT(label->frame().width(), longer.width());
    // Once the text shrinks again, the frame size matches the new intrinsic size exactly, not just
    // in the direction of change.
    EXPECT_EQ(label->frame().size, label->intrinsicContentSize());

    // An image view follows a new image's size the same way.
    auto icon = ImageView::create(gfx::Image::withColor(gfx::Color::black(), { 10, 10 }));
    box->addSubview(icon);
    icon->makeConstraints([](ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-4);
        m.centerY.equalToSuperview();
    });
    box->layoutIfNeeded();
    // The right edge is 200 - 4 = 196, so a 10-wide icon starts at 186. Centring 10 in 30 gives y
    // = 10.
    EXPECT_EQ(icon->frame(), (gfx::Rect { 186, 10, 10, 10 }));
    icon->setImage(gfx::Image::withColor(gfx::Color::black(), { 20, 16 }, 2));
    box->layoutIfNeeded();
    // The frame takes the 20 x 16 size as given: x = 196 - 20 = 176, y = 15 - 8 = 7.
    EXPECT_EQ(icon->frame(), (gfx::Rect { 176, 7, 20, 16 }));
}

TEST_F(ConstraintTest, ConstantChangesLayOutAgain)
{
    auto super = View::create({ 0, 0, 375, 667 });
    auto row = View::create();
    auto below = View::create();
    super->addSubview(row);
    super->addSubview(below);
    // Keeping the constraint handles lets the test change their values later without rebuilding
    // the constraints.
    std::shared_ptr<Constraint> top, height;
    row->makeConstraints([&](ConstraintMaker& m) {
        top = m.top.equalToSuperview().offset(15).constraint();
        m.attributes({ A::Left, A::Right }).equalToSuperview();
        height = m.height.equalTo(55).constraint();
    });
    below->makeConstraints([&](ConstraintMaker& m) {
        m.top.equalTo(row, A::Bottom).offset(1);
        m.attributes({ A::Left, A::Right }).equalToSuperview();
        m.height.equalTo(10);
    });
    super->layoutIfNeeded();
    // The row spans 15 to 15 + 55 = 70, so `below` starts one point lower, at 71.
    EXPECT_EQ(below->frame().y(), 71);

    // Outlets change at run time: the row collapses and what hangs below it follows.
    height->setConstant(0);
    // Changing a constant on an active constraint marks the superview as needing layout straight
    // away, before any layout pass.
    EXPECT_TRUE(super->needsLayout());
    top->setOffset(79);
    super->layoutIfNeeded();
    EXPECT_EQ(row->frame(), (gfx::Rect { 0, 79, 375, 0 }));
    // A zero-height row at 79 has its bottom at 79, so `below` moves to 80.
    EXPECT_EQ(below->frame().y(), 80);
    EXPECT_DOUBLE_EQ(top->constant(), 79);

    // update changes the matching constraint instead of adding one; remake starts afresh.
    row->updateConstraints([](ConstraintMaker& m) { m.height.equalTo(30); });
    // The row keeps four constraints (top, left, right, height), because update changed the
    // existing height constraint rather than adding one.
    EXPECT_EQ(row->constraints().size(), 4u);
    EXPECT_DOUBLE_EQ(height->constant(), 30);
    row->remakeConstraints([](ConstraintMaker& m) {
        m.edges.equalToSuperview().insets({ 1, 2, 3, 4 });
    });
    // remakeConstraints deactivates the old constraints, and the stored handle sees this.
    EXPECT_FALSE(height->isActive());
    super->layoutIfNeeded();
    // The insets are top 1, left 2, bottom 3, right 4: width 375 - 2 - 4 = 369, height 667 - 1 - 3
    // = 663.
    EXPECT_EQ(row->frame(), (gfx::Rect { 2, 1, 369, 663 }));
    height->setConstant(99);
    // An inactive constraint no longer marks its view's superview as needing layout when its
    // constant changes.
    EXPECT_FALSE(super->needsLayout());
    below->layoutIfNeeded();
    // `below` hangs from the row's bottom edge, 1 + 663 = 664, plus 1, giving y = 665.
    EXPECT_EQ(below->frame().y(), 665);
}

TEST_F(ConstraintTest, WindowLaysOutOnTheMainLoopAfterAChange)
{
    auto window = Window::create();
    auto root = View::create(window->bounds());
    window->setRootView(root);
    auto bar = View::create();
    root->addSubview(bar);
    std::shared_ptr<Constraint> top;
    bar->makeConstraints([&](ConstraintMaker& m) {
        top = m.top.equalTo(0).constraint();
        m.attributes({ A::Left, A::Right }).equalToSuperview();
        m.height.equalTo(64);
    });
    // No explicit layout call is made; the window lays out its root on the main loop, which
    // runUntil drives.
    ASSERT_TRUE(runUntil([&] { return !root->needsLayout(); }));
    EXPECT_EQ(bar->frame(), (gfx::Rect { 0, 0, 375, 64 }));
    top->setConstant(20);
    // A constant change alone is enough for the next main-loop pass to move the bar.
    ASSERT_TRUE(runUntil([&] { return bar->frame().y() == 20; }));
    top->deactivate();
    EXPECT_FALSE(top->isActive());
    // Deactivating removes the constraint from the view's list, leaving three of the four.
    EXPECT_TRUE(bar->constraints().size() == 3);
}
