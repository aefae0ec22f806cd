/*
 * Runs script bundles through RootView and checks the native views the UI manager builds for them,
 * their flex layout, rendered pixels, and the events that go back to script. TreeBundle builds a
 * small tagged tree, including a view from TestBadgeManager whose properties are set by name.
 * Further tests cover removing subtrees, the error view with its reload button, and app events.
 * The last test drives FlexNode and layoutFlexTree directly with hand-built nodes.
 */
#include "platform/dispatch/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/script/FlexLayout.h"
#include "platform/script/ModuleRegistry.h"
#include "platform/script/RootView.h"
#include "platform/script/UIManager.h"
#include "platform/script/ViewManager.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A view manager of the test's own, with properties set by name.
class TestBadgeView : public ui::View {
public:
    bool shown { false };
    unsigned maxCount { 99 };

protected:
    // The constructor is protected, with ui::View as a friend, so the view is only built through
    // View::make as the manager's view() does.
    TestBadgeView() = default;
    friend class ui::View;
};

class TestBadgeManager : public script::ViewManager {
    CM_PROPERTIES(TestBadgeManager, script::ViewManager);

public:
    TestBadgeManager()
    {
        // Each registered name maps a script property to a setter on the view; the cast relies on
        // this manager creating only TestBadgeView.
        addProperty("haveBadge", [](ui::View& v, const fnd::Value& value) { static_cast<TestBadgeView&>(v).shown = value.boolValue(); });
        // integerValue is cast to unsigned, so the bundle's maxCount of 9 arrives as 9u.
        addProperty("maxCount", [](ui::View& v, const fnd::Value& value) { static_cast<TestBadgeView&>(v).maxCount = unsigned(value.integerValue()); });
    }
    std::string moduleName() const override { return "TestBadge"; }
    std::shared_ptr<ui::View> view() override { return ui::View::make<TestBadgeView>({}); }
};
CM_DEFINE_CLASS(TestBadgeManager)

// A tiny tree built through the UI manager, as a bundle's component layer would.
const char* const TreeBundle = R"JS(
var presses = 0, typed = [];
AppRegistry.registerRunnable("Tree", function (params) {
    var root = params.rootTag;
    ViewEvents.setHandler(function (tag, name, body) {
        if (tag === 4 && name === "press") {
            presses++;
            NativeModules.UIManager.updateView(5, { text: "按了 " + presses + " 次" });
        }
        if (tag === 6 && name === "changeText") typed.push(body.text);
    });
    NativeModules.UIManager.batch([
        ["create", 2, "View", { flex: 1, backgroundColor: "#ffffff", padding: 10 }],
        ["create", 3, "Text", { text: params.initialProps.title, fontSize: 18, color: "#333" }],
        ["create", 4, "Touchable", { height: 44, marginTop: 10, backgroundColor: "#e53935", borderRadius: 4, justifyContent: "center", alignItems: "center" }],
        ["create", 5, "Text", { text: "按我", color: "#fff" }],
        ["create", 6, "TextInput", { value: "小店", marginTop: 10, height: 40, borderWidth: 1, borderColor: "#ccc" }],
        ["create", 7, "TestBadge", { haveBadge: true, maxCount: 9, width: 10, height: 10, position: "absolute", right: 5, top: 5 }],
        ["children", 4, [5]],
        ["children", 2, [3, 4, 6, 7]],
        ["children", root, [2]],
    ]);
});
)JS";

class RootViewTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        script::ModuleRegistry::registerModule<TestBadgeManager>();
        folder = std::filesystem::temp_directory_path() / ("root-view-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        root.reset();
        script::ModuleRegistry::remove("TestBadgeManager");
        std::filesystem::remove_all(folder);
        VirtualClockFixture::TearDown();
    }

    std::string bundle(const std::string& text, const std::string& name = "main.jsbundle")
    {
        auto path = folder / name;
        std::ofstream(path) << text;
        return "file://" + path.string();
    }

    fnd::Value eval(const std::string& code)
    {
        std::optional<fnd::Value> value;
        root->bridge()->evaluate(code, [&](std::variant<fnd::Value, script::ScriptError> o) {
            // A script error becomes the plain string "error", so callers only compare values.
            value = std::holds_alternative<fnd::Value>(o) ? std::get<fnd::Value>(o) : fnd::Value("error");
        });
        EXPECT_TRUE(runUntil([&] { return value.has_value(); }));
        // On a timeout an empty Value comes back after the EXPECT above has failed.
        return value.value_or(fnd::Value());
    }

    // The view the bridge's UI manager holds for a tag, or null once that tag has been removed.
    std::shared_ptr<ui::View> viewForTag(int tag) { return root->bridge()->uiManager()->viewForTag(tag); }

    std::filesystem::path folder;
    std::shared_ptr<script::RootView> root;
};

TEST_F(RootViewTest, BuildsNativeViewsAndSendsEventsBack)
{
    root = script::RootView::create(bundle(TreeBundle), "Tree", fnd::Value::dictionary({ { "title", "消息" } }), {}, { 0, 0, 375, 300 });
    // Tag 6 is created last and the root's children are set last, so both checks together mean the
    // whole batch has been applied.
    ASSERT_TRUE(runUntil([&] { return viewForTag(6) != nullptr && viewForTag(2)->superview(); }));
    root->layoutIfNeeded();

    auto title = std::dynamic_pointer_cast<ui::Label>(viewForTag(3));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "消息");
    // Flex layout: padding 10, a column of stretched children, the badge absolute at the corner.
    EXPECT_EQ(viewForTag(2)->frame(), gfx::Rect(0, 0, 375, 300));
    // View 2 fills the 375 by 300 root, and its padding of 10 puts the first child at (10, 10).
    EXPECT_EQ(title->frame().origin.x, 10);
    EXPECT_EQ(title->frame().origin.y, 10);
    // The touchable is stretched across the column: 375 minus 10 padding on each side gives 355.
    EXPECT_EQ(viewForTag(4)->frame().size.width, 355);
    EXPECT_EQ(viewForTag(4)->frame().origin.y, 10 + title->frame().size.height + 10);
    // The badge is absolute with right 5, top 5 and width 10, so x is 375 - 5 - 10 = 360.
    EXPECT_EQ(viewForTag(7)->frame(), gfx::Rect(360, 5, 10, 10));
    auto pressLabel = viewForTag(5);
    // The label's frame is within the touchable, whose width is 355, so its centre should be near
    // 177.5.
    EXPECT_NEAR(pressLabel->frame().center().x, 355.0 / 2, 1) << "centred in the touchable";

    auto badge = std::dynamic_pointer_cast<TestBadgeView>(viewForTag(7));
    ASSERT_TRUE(badge);
    EXPECT_TRUE(badge->shown);
    EXPECT_EQ(badge->maxCount, 9u);

    auto image = render::renderToImage(*root);
    ASSERT_TRUE(image);
    if (const char* dir = std::getenv("CRATEMILL_SCREENSHOT_DIR"))
        image->writePNG(std::string(dir) + "/script-tree.png");
    // Point coordinates are doubled to read the image, at x 20 and 5 points below the touchable's
    // top, inside its red background.
    auto red = image->colorAt(int(20 * 2), int((viewForTag(4)->frame().origin.y + 5) * 2));
    EXPECT_GT(red.red, 0.8);
    EXPECT_LT(red.green, 0.35);

    // A touch-up on tag 4 makes the bundle's handler count the press and update tag 5's text.
    std::static_pointer_cast<ui::Control>(viewForTag(4))->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(runUntil([&] { return std::static_pointer_cast<ui::Label>(viewForTag(5))->text() == "按了 1 次"; }));
    EXPECT_EQ(eval("presses"), fnd::Value(1));

    auto field = std::static_pointer_cast<ui::TextField>(viewForTag(6));
    EXPECT_EQ(field->text(), "小店");
    field->becomeFirstResponder();
    // Typing into the field sends a changeText event, and the bundle pushes the field's whole
    // text.
    field->insertText("A");
    ASSERT_TRUE(runUntil([&] { return eval("typed.length") == fnd::Value(1); }));
    EXPECT_EQ(eval("typed[0]"), fnd::Value("小店A"));
}

TEST_F(RootViewTest, ChildrenChangesRemoveOldSubtrees)
{
    root = script::RootView::create(bundle(TreeBundle), "Tree", fnd::Value::dictionary({ { "title", "t" } }), {}, { 0, 0, 375, 300 });
    ASSERT_TRUE(runUntil([&] { return viewForTag(7) != nullptr && viewForTag(2)->superview(); }));
    auto before = root->bridge()->uiManager()->viewCount();
    // View 2 is given children 6 and 3, so 4 with its text 5 and the badge 7 are dropped from it.
    eval("NativeModules.UIManager.batch([['children', 2, [6, 3]]])");
    ASSERT_TRUE(runUntil([&] { return viewForTag(4) == nullptr; }));
    // Removing 4 also removes its child 5, so three views go in all.
    EXPECT_EQ(root->bridge()->uiManager()->viewCount(), before - 3) << "the touchable, its text and the badge went";
    auto container = viewForTag(2);
    ASSERT_EQ(container->subviews().size(), 2u);
    EXPECT_EQ(container->subviews()[0], viewForTag(6));
    EXPECT_EQ(container->subviews()[1], viewForTag(3));
    root->layoutIfNeeded();
    // The text input is now the first child: padding 10 plus its marginTop of 10.
    EXPECT_EQ(viewForTag(6)->frame().origin.y, 20) << "padding 10 and its margin 10";
}

TEST_F(RootViewTest, ScriptErrorsShowTheErrorViewAndReloadRecovers)
{
    struct Case {
        const char* name;
        std::string bundleText;
        const char* expected;
    };
    const Case cases[] = {
        { "syntax", "var = 1;", "SyntaxError" },
        { "throwing component", "AppRegistry.registerRunnable('Tree', function () { throw new Error('组件出错'); });", "组件出错" },
        { "unknown component", "var nothing = 1;", "is not in this bundle" },
        { "unknown native view", "AppRegistry.registerRunnable('Tree', function (p) { NativeModules.UIManager.createView(2, 'Nope', {}); });", "Nope" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own bundle file name, so the cases do not overwrite each other's
        // file.
        root = script::RootView::create(bundle(c.bundleText, std::string(c.name) + ".jsbundle"), "Tree", {}, {}, { 0, 0, 375, 400 });
        ASSERT_TRUE(runUntil([&] { return root->isShowingError(); }));
        ASSERT_TRUE(root->lastError());
        EXPECT_NE(root->lastError()->message.find(c.expected), std::string::npos) << root->lastError()->message;
        ASSERT_TRUE(root->reloadButton());
        EXPECT_EQ(root->reloadButton()->currentTitle(), "重新加载");
        // The error view stays, but the root no longer holds a bridge after the failure.
        EXPECT_FALSE(root->bridge()) << "the failed bridge is gone";
    }

    // A missing bundle shows the same view; once the file is there, reload runs it.
    auto path = folder / "later.jsbundle";
    // The file is not written yet, so the load fails and shows the error view.
    root = script::RootView::create("file://" + path.string(), "Tree", fnd::Value::dictionary({ { "title", "再来" } }), {}, { 0, 0, 375, 300 });
    ASSERT_TRUE(runUntil([&] { return root->isShowingError(); }));
    root->layoutIfNeeded();
    auto image = render::renderToImage(*root);
    ASSERT_TRUE(image);
    if (const char* dir = std::getenv("CRATEMILL_SCREENSHOT_DIR"))
        image->writePNG(std::string(dir) + "/script-error.png");
    // The bundle is written only now, so the reload below finds it.
    std::ofstream(path) << TreeBundle;
    root->reloadButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Waits for a new bridge and for the tree to be attached, not just for the error view to go.
    ASSERT_TRUE(runUntil([&] { return !root->isShowingError() && root->bridge() && viewForTag(3) && viewForTag(2)->superview(); }));
    EXPECT_EQ(std::static_pointer_cast<ui::Label>(viewForTag(3))->text(), "再来");
}

TEST_F(RootViewTest, AppEventsReachTheComponent)
{
    root = script::RootView::create(
        bundle("var got = null; AppRegistry.registerRunnable('Tree', function () { AppEvents.addListener('complete', function (b) { got = b === null ? 'complete' : b; }); });"),
        "Tree", {}, {}, { 0, 0, 375, 300 });
    // Waits for the bundle to load so the component has added its listener before the event is
    // sent.
    ASSERT_TRUE(runUntil([&] { return root->bridge()->isLoaded(); }));
    root->sendAppEvent("complete");
    ASSERT_TRUE(runUntil([&] { return eval("got") == fnd::Value("complete"); }));
}

// Flex layout cases that the tree above does not reach.
TEST(FlexLayoutTest, RowsJustifyGrowShrinkAndScrollContent)
{
    using script::FlexNode;
    // Builds a node whose style holds the given keys; the caller owns it while children hold raw
    // pointers.
    auto node = [](std::initializer_list<std::pair<const char*, fnd::Value>> style) {
        auto n = std::make_unique<FlexNode>();
        for (const auto& [k, v] : style)
            n->style.set(k, v);
        return n;
    };
    struct Case {
        const char* justify;
        double x0, x1;
    };
    // Row of 300 with two 50-wide children, so 200 is free: center puts a at 100; space-around
    // gives each child 50 on both sides, so a at 50 and b at 50 + 50 + 100 = 200; space-evenly
    // splits it into three gaps of 200/3.
    for (const Case& c : { Case { "flex-start", 0, 50 }, Case { "center", 100, 150 }, Case { "flex-end", 200, 250 },
             Case { "space-between", 0, 250 }, Case { "space-around", 50, 200 }, Case { "space-evenly", 200.0 / 3, 200.0 / 3 * 2 + 50 } }) {
        SCOPED_TRACE(c.justify);
        auto root = node({ { "flexDirection", "row" }, { "justifyContent", c.justify }, { "alignItems", "center" } });
        auto a = node({ { "width", 50 }, { "height", 20 } });
        auto b = node({ { "width", 50 }, { "height", 40 } });
        root->children = { a.get(), b.get() };
        script::layoutFlexTree(*root, { 300, 100 });
        EXPECT_NEAR(a->frame.origin.x, c.x0, 0.01);
        EXPECT_NEAR(b->frame.origin.x, c.x1, 0.01);
        // alignItems center in a row 100 high puts the 20-high child at (100 - 20) / 2 = 40.
        EXPECT_EQ(a->frame.origin.y, 40);
    }

    // Grow shares the free space by weight; shrink takes back an overflow by weight and basis.
    auto row = node({ { "flexDirection", "row" } });
    auto fixed = node({ { "width", 100 } });
    auto one = node({ { "flexGrow", 1 } });
    auto two = node({ { "flex", 2 } });
    row->children = { fixed.get(), one.get(), two.get() };
    script::layoutFlexTree(*row, { 400, 50 });
    // 300 is left after the fixed 100; flexGrow 1 and flex 2 split it 1:2, giving 100 and 200;
    // rows stretch children to the full height of 50.
    EXPECT_EQ(one->frame, gfx::Rect(100, 0, 100, 50));
    EXPECT_EQ(two->frame, gfx::Rect(200, 0, 200, 50));

    auto tight = node({ { "flexDirection", "row" } });
    auto s1 = node({ { "width", 200 }, { "flexShrink", 1 } });
    auto s2 = node({ { "width", 200 }, { "margin", 10 } });
    tight->children = { s1.get(), s2.get() };
    script::layoutFlexTree(*tight, { 300, 50 });
    // The two children need 200 + 200 + 20 of margin = 420 in 300; only s1 gave a flexShrink, so
    // it takes back all 120 and ends at 80.
    EXPECT_EQ(s1->frame.size.width, 80);
    // s2 keeps its width of 200, starts after s1's 80 and its own margin of 10, and is 50 - 20 =
    // 30 high.
    EXPECT_EQ(s2->frame, gfx::Rect(90, 10, 200, 30));

    // A scroll view's content is as long as its children; percentages resolve against the parent.
    auto scroll = node({});
    scroll->scrollsContent = true;
    std::vector<std::unique_ptr<FlexNode>> rows;
    for (int i = 0; i < 30; ++i) {
        rows.push_back(node({ { "height", 50 }, { "width", "50%" } }));
        scroll->children.push_back(rows.back().get());
    }
    script::layoutFlexTree(*scroll, { 320, 480 });
    // Thirty rows of 50 give a content height of 1500, beyond the 480-high viewport.
    EXPECT_EQ(scroll->contentSize.height, 1500);
    // The last row starts at 29 × 50 = 1450, and 50% of the 320-wide parent is 160.
    EXPECT_EQ(rows[29]->frame, gfx::Rect(0, 1450, 160, 50));

    // Measured leaves wrap within the available width.
    auto column = node({ { "padding", 8 }, { "alignItems", "flex-start" } });
    auto text = node({});
    // The measure function gives a width of at most 500 and 20 per line for 500 units of text, so
    // 250 wide means two lines and 40 high.
    text->measure = [](double width) { return gfx::Size { std::min(width, 500.0), 20 * std::ceil(500.0 / std::min(width, 500.0)) }; };
    column->children = { text.get() };
    script::layoutFlexTree(*column, { 266, 400 });
    // Padding 8 on each side leaves 266 - 16 = 250 wide for the text, which starts at (8, 8).
    EXPECT_EQ(text->frame, gfx::Rect(8, 8, 250, 40));
}

}
