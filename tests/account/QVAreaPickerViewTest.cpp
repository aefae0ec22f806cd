/*
 * Tests the three-level area picker by playing its data owner by hand. The fetch block records
 * each (level, areaId, parentId) request in `calls`, and `answerAll` answers them oldest first by
 * feeding made-up provinces, cities or counties back through `setupAreaData`. The done and cancel
 * blocks only count their calls and keep the nodes handed back, so each test can check the request
 * chain, the loading state, how lists attach to parents and what Done returns. `show` must come
 * before any answer, because showing is what issues the first request. `advance(1)` on the virtual
 * clock lets a dismissal finish before the next `show`.
 */
#include "account/QVAreaPickerView.h"
#include "platform/kit/Popup.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"
#include "tests/ui/Screenshot.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using Nodes = QVAreaPickerObj::Children;
using Call = std::tuple<int, int, int>;

namespace {

// Builds one node with its level, id, parent and name set. In these tests level 1 is a province
// with parent 0, level 2 a city whose parent is its province, and level 3 a county whose parent is
// its city.
std::shared_ptr<QVAreaPickerObj> node(int level, int id, int parent, const char* name)
{
    auto n = QVAreaPickerObj::create();
    n->setLevel(level);
    n->setObjID(id);
    n->setParentId(parent);
    n->setName(std::string(name));
    return n;
}

// Provinces 1 and 2; cities 11, 12 under 1 and 21 under 2; city id 11 also exists under 2 as
// "重名市" to show that counties are attached by the province too.
Nodes provinces() { return { node(1, 1, 0, "上海市"), node(1, 2, 0, "江苏省") }; }
// Any province other than 1 gets province 2's list, so an answer for an unexpected id still
// attaches somewhere the tests can look.
Nodes citiesOf(int province)
{
    if (province == 1)
        return { node(2, 11, 1, "上海市"), node(2, 12, 1, "崇明市") };
    return { node(2, 11, 2, "重名市"), node(2, 21, 2, "南京市") };
}
// County ids are the city id times ten plus 1 or 2, so city 12 gives 121 and 122. The parent is
// only the city id, so counties for city 11 look the same whichever province asked; which city
// they join depends on the parentId passed to `setupAreaData`.
Nodes countiesOf(int city) { return { node(3, city * 10 + 1, city, "第一区"), node(3, city * 10 + 2, city, "第二区") }; }

class QVAreaPickerViewTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        window = ui::Window::create({ 0, 0, 375, 667 });
        window->makeKeyAndVisible();
        // The fetch block only records the request and answers nothing, so requests stay pending
        // until a test answers them. The done block keeps a copy of the nodes for later checks.
        picker = QVAreaPickerView::initWithFrame(
            { 0, 0, 375, 216 }, [this](int level, int areaId, int parentId) { calls.emplace_back(level, areaId, parentId); },
            [this](QVAreaPickerView&, const Nodes& nodes) {
                ++doneCount;
                chosen = nodes;
            },
            [this](QVAreaPickerView&) { ++cancelCount; });
    }
    void TearDown() override
    {
        // Popups are dismissed before the picker is released, so a picker a test left on screen
        // does not outlive its fixture or show up in the next test's `shownPopups`.
        kit::Popup::dismissAllPopups(false);
        picker.reset();
        window.reset();
        VirtualClockFixture::TearDown();
    }

    // Answers every outstanding call as a store API would, oldest first.
    void answerAll()
    {
        // The bound is read again on each pass. An answer that makes the picker ask for the next
        // level at once is answered in the same call, so one `answerAll` after `show` runs the
        // whole province, city and county chain.
        while (answered < calls.size()) {
            auto [level, areaId, parentId] = calls[answered++];
            // The request's areaId is the province for level 2 and the city for level 3. The
            // request's parentId goes back unchanged, so a county request (3, 11, 1) is answered
            // with parent 1, the province.
            Nodes list = level == 1 ? provinces() : level == 2 ? citiesOf(areaId) : countiesOf(areaId);
            picker->setupAreaData(list, parentId);
        }
    }

    // All three signs must agree: spinner animating, mask shown, Done disabled. If any one is
    // missing the picker counts as idle.
    bool isLoading() const
    {
        return picker->actIndicator()->isAnimating() && !picker->maskView()->isHidden() && !picker->doneBtn()->isEnabled();
    }

    std::vector<std::string> names(const Nodes& nodes)
    {
        std::vector<std::string> out;
        for (auto& n : nodes)
            out.push_back(n->name().value_or(""));
        return out;
    }

    // Moves the wheel without animation, then calls the selection callback directly, as a user's
    // spin would reach the picker.
    void turn(std::ptrdiff_t component, std::ptrdiff_t row)
    {
        picker->pickerView()->selectRow(row, component, false);
        picker->didSelectRow(*picker->pickerView(), row, component);
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<QVAreaPickerView> picker;
    std::vector<Call> calls;
    // Index of the next entry in `calls` that `answerAll` has not answered; tests move it forward
    // to skip a request they answer themselves.
    std::size_t answered = 0;
    int doneCount = 0;
    int cancelCount = 0;
    Nodes chosen;
};

}

TEST_F(QVAreaPickerViewTest, TheFirstShowChainsProvincesCitiesAndCountiesWithTheSpinnerUntilTheLast)
{
    // The picker has three columns and is idle before anything is shown or asked.
    EXPECT_EQ(picker->numOfComponent(), 3);
    EXPECT_FALSE(isLoading());
    auto field = ui::TextField::create({ 0, 0, 100, 30 });
    window->addSubview(field);
    // A field is put in editing first so the test can check that `show` ends editing.
    field->becomeFirstResponder();

    picker->show();
    EXPECT_FALSE(field->isFirstResponder()) << "showing ends editing";
    auto popups = kit::Popup::shownPopups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->showType(), kit::Popup::ShowType::SlideInFromBottom);
    EXPECT_EQ(popups[0]->layout(), kit::Popup::Layout::Bottom);
    // The first show asks only for provinces, with area and parent both 0, and counts one request
    // in flight.
    EXPECT_EQ(calls, std::vector<Call>({ { 1, 0, 0 } }));
    EXPECT_EQ(picker->requestCount(), 1);
    EXPECT_TRUE(isLoading());

    picker->setupAreaData(provinces(), 0);
    EXPECT_EQ(calls.back(), Call(2, 1, 0)) << "the cities of the first province follow at once";
    picker->setupAreaData(citiesOf(1), 0);
    EXPECT_EQ(calls.back(), Call(3, 11, 1)) << "then the counties of its first city";
    EXPECT_TRUE(isLoading());
    // The county answer carries parent 1, the province of city 11. Only after this last answer
    // does the counter reach 0 and the spinner stop.
    picker->setupAreaData(countiesOf(11), 1);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(picker->requestCount(), 0);
    EXPECT_FALSE(isLoading());
    EXPECT_EQ(picker->pickerView()->numberOfRowsInComponent(0), 2);
    EXPECT_EQ(picker->pickerView()->numberOfRowsInComponent(1), 2);
    EXPECT_EQ(picker->pickerView()->numberOfRowsInComponent(2), 2);
    // Row 1 of column 1 is the second city of province 1.
    EXPECT_EQ(picker->titleForRow(*picker->pickerView(), 1, 1), "崇明市");

    // Showing again keeps the tree and asks nothing.
    picker->dismiss();
    // Lets the dismissal finish; the tree is then kept, so the second show issues no request.
    advance(1);
    picker->show();
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(QVAreaPickerViewTest, ListsAreAttachedByTheirParentsAndDroppedWhenLoadedOrUnknown)
{
    picker->show();
    answerAll();
    ASSERT_EQ(calls.size(), 3u);

    // A second province list, another list for a loaded city, an unknown parent and level 4 are
    // all dropped.
    picker->setRequestCount(4);
    picker->setupAreaData({ node(1, 9, 0, "别省") }, 0);
    picker->setupAreaData({ node(3, 999, 11, "多余区") }, 1);
    picker->setupAreaData({ node(2, 77, 42, "无主市") }, 0);
    picker->setupAreaData({ node(4, 5, 111, "镇") }, 11);
    // Only the two provinces sit at the top level; the extra province list is not added to them.
    EXPECT_EQ(picker->pickerDatas().size(), 2u);
    // Lookups take (level, id, parent). City 11 under province 1 still has only the counties it
    // loaded first.
    EXPECT_EQ(names(picker->findPickerDataAtLevel(2, 11, 1)->subAreaObjs()), (std::vector<std::string> { "第一区", "第二区" }));
    EXPECT_EQ(calls.size(), 3u);

    // Counties of city 11 under province 2 go to that province's "重名市", not to 上海市.
    turn(0, 1);
    EXPECT_EQ(calls.back(), Call(2, 2, 0));
    picker->setupAreaData(citiesOf(2), 0);
    EXPECT_EQ(calls.back(), Call(3, 11, 2));
    // The parent 2 in this answer is what sends these counties to the city with the same id under
    // province 2.
    picker->setupAreaData({ node(3, 900, 11, "重名区") }, 2);
    EXPECT_EQ(names(picker->findPickerDataAtLevel(2, 11, 2)->subAreaObjs()), std::vector<std::string> { "重名区" });
    EXPECT_EQ(picker->findPickerDataAtLevel(2, 11, 1)->subAreaObjs().size(), 2u);
    // The parent is required for a city: the same id under parent 0 finds nothing.
    EXPECT_EQ(picker->findPickerDataAtLevel(2, 11, 0), nullptr);
    // A level-3 lookup returns nothing here, even for a county that is loaded.
    EXPECT_EQ(picker->findPickerDataAtLevel(3, 900, 11), nullptr);
    EXPECT_EQ(picker->findPickerDataAtLevel(1, 2, 12345)->name(), "江苏省") << "a province is found by its id alone";
}

TEST_F(QVAreaPickerViewTest, AFailedFetchStopsTheSpinnerAndTurningTheWheelBackAsksAgain)
{
    picker->show();
    picker->setupAreaData(provinces(), 0);
    // An empty city list still counts as the answer to that request: the counter drops to 0, the
    // spinner stops and the city column is empty.
    picker->setupAreaData({}, 0); // the cities of 上海市 failed
    EXPECT_EQ(picker->requestCount(), 0);
    EXPECT_FALSE(isLoading());
    EXPECT_EQ(picker->pickerView()->numberOfRowsInComponent(1), 0);

    turn(0, 1);
    EXPECT_EQ(calls.back(), Call(2, 2, 0));
    // Marks that request as answered, because the next line answers it directly; `answerAll` then
    // handles only the county request that follows.
    answered = calls.size();
    picker->setupAreaData(citiesOf(2), 0);
    answerAll();
    // Province 1 still has no cities, so turning back to it repeats the request rather than
    // showing an empty column.
    turn(0, 0);
    EXPECT_EQ(calls.back(), Call(2, 1, 0)) << "still missing, so asked for again";
    answerAll();
    EXPECT_EQ(picker->pickerView()->numberOfRowsInComponent(1), 2);

    // Turning to a loaded province asks nothing more.
    std::size_t before = calls.size();
    turn(0, 1);
    EXPECT_EQ(calls.size(), before);

    // An owner that answers more often than asked leaves the picker idle.
    picker->setupAreaData({}, 0);
    EXPECT_LT(picker->requestCount(), 0);
    EXPECT_FALSE(isLoading());
}

TEST_F(QVAreaPickerViewTest, DoneHandsBackTheChosenNodesTopLevelFirst)
{
    // Done with nothing loaded only closes.
    picker->show();
    // An empty province list leaves nothing to choose, so Done only closes and the done block is
    // not called.
    picker->setupAreaData({}, 0);
    picker->onDoneAction();
    EXPECT_EQ(doneCount, 0);
    advance(1);
    EXPECT_TRUE(kit::Popup::shownPopups().empty());

    picker->show();
    // The second `answerAll` finds nothing pending when the first one ran the whole chain; it is
    // harmless either way.
    answerAll();
    answerAll();
    // Counties are loaded only for the first city, so turning to the second city triggers (3, 12,
    // 1).
    turn(1, 1); // 崇明市, whose counties are fetched
    EXPECT_EQ(calls.back(), Call(3, 12, 1));
    answerAll();
    turn(2, 1);
    picker->onDoneAction();
    EXPECT_EQ(doneCount, 1);
    // The nodes come back province first, then city, then county; the summary string joins their
    // names with single spaces.
    EXPECT_EQ(names(chosen), (std::vector<std::string> { "上海市", "崇明市", "第二区" }));
    EXPECT_EQ(picker->selectedResult(), "上海市 崇明市 第二区");
    advance(1);
    EXPECT_TRUE(kit::Popup::shownPopups().empty());

    // A province whose cities came back empty: one node, its name alone.
    picker->show();
    // Turning to province 2 asks for its cities; the empty answer leaves the province as the only
    // level to hand back.
    turn(0, 1);
    picker->setupAreaData({}, 0);
    picker->onDoneAction();
    EXPECT_EQ(names(chosen), std::vector<std::string> { "江苏省" });
    EXPECT_EQ(picker->selectedResult(), "江苏省");
    advance(1);

    // The close button tells the cancel block; a touch on the dim tells nobody.
    picker->show();
    advance(1);
    // The point at y 100 lies above the picker, which fills the bottom 216 points of the 667-point
    // window, so the tap lands on the dim. The picker closes without calling the cancel block.
    window->tap({ 180, 100 });
    advance(1);
    EXPECT_TRUE(kit::Popup::shownPopups().empty());
    EXPECT_EQ(cancelCount, 0);
    picker->show();
    advance(1);
    // `doneCount` is still 2 from the two Done actions above; the close button calls only the
    // cancel block.
    picker->cancelBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(cancelCount, 1);
    EXPECT_EQ(doneCount, 2);
}

TEST_F(QVAreaPickerViewTest, TheOneColumnPickerHandsBackTheFirstEntryOfANewList)
{
    int done = 0;
    Nodes result;
    // Made with a node list instead of a fetch block, the picker has one column and never asks for
    // data. The empty last argument gives it no cancel block.
    auto towns = QVAreaPickerView::initWithFrame({ 0, 0, 375, 216 }, Nodes {}, [&](QVAreaPickerView&, const Nodes& nodes) {
        ++done;
        result = nodes;
    }, {});
    EXPECT_EQ(towns->numOfComponent(), 1);
    towns->show();
    EXPECT_EQ(towns->requestCount(), 0) << "no fetch block, nothing asked";
    towns->onDoneAction();
    EXPECT_EQ(done, 0) << "no towns yet: Done only closes";
    advance(1);

    // `setupSingleData` replaces the whole list. Selecting row 2 makes Done hand back that single
    // node.
    towns->setupSingleData({ node(4, 1, 9, "张江镇"), node(4, 2, 9, "川沙镇"), node(4, 3, 9, "唐镇") });
    towns->show();
    towns->pickerView()->selectRow(2, 0, false);
    towns->didSelectRow(*towns->pickerView(), 2, 0);
    towns->onDoneAction();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0]->name(), "唐镇");
    advance(1);

    towns->setupSingleData({ node(4, 4, 8, "北蔡镇"), node(4, 5, 8, "花木街道") });
    // A new list moves the selection back to row 0, so Done hands back its first entry even though
    // row 2 was chosen before.
    EXPECT_EQ(towns->pickerView()->selectedRowInComponent(0), 0);
    towns->show();
    towns->onDoneAction();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0]->name(), "北蔡镇");

    // Made with entries, the list is there at once.
    auto filled = QVAreaPickerView::initWithFrame({ 0, 0, 375, 216 }, Nodes { node(4, 1, 9, "张江镇") }, {}, {});
    EXPECT_EQ(filled->pickerView()->numberOfRowsInComponent(0), 1);
}

TEST_F(QVAreaPickerViewTest, ScreenshotsLoadingAndReady)
{
    picker->show();
    advance(1);
    auto loading = renderScreenshot(*window, "area-picker-loading");
    ASSERT_TRUE(loading);
    EXPECT_TRUE(isLoading());
    // The fixed number of `answerAll` calls and the turn to the second city load every list the
    // ready screenshot shows.
    answerAll();
    answerAll();
    answerAll();
    turn(1, 1);
    answerAll();
    advance(1);
    EXPECT_FALSE(isLoading());
    auto ready = renderScreenshot(*window, "area-picker-ready");
    ASSERT_TRUE(ready);
    // The bar is the C2 grey; the dim covers the top of the screen.
    EXPECT_NE(pixelAt(ready, 187, 100), gfx::Color::white());
    EXPECT_NE(ready->pngData(), loading->pngData());
}
