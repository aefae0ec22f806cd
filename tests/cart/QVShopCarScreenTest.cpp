/*
 * UI tests for the cart screen. Each test opens the controller from the ShopCar storyboard inside
 * a navigation controller and a visible window, loads the cart from the loopback server, then
 * works the screen through taps, scrolling, clock advances and drains. The tests check the table's
 * rows, heights, cells and footers, pay and edit modes, selection and select-all, the deletion
 * flow with its alerts, toasts and save requests, the checks before an order, empty and failed
 * loads, and screenshots. Every save request goes to SavePath, which carries the user id set in
 * SetUp, and saves() counts them.
 */
#include "cart/CartScenes.h"
#include "cart/QVShopCarActivityCell.h"
#include "cart/QVShopCarAgentHeader.h"
#include "cart/QVShopCarAgentInfoFooter.h"
#include "cart/QVShopCarController.h"
#include "cart/QVShopCarProductCell.h"
#include "cart/QVShopCarSeparateFoot.h"
#include "cart/QVShopCarTableViewDataSourceAndDelegate.h"
#include "cart/QVShopCarViewModel.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/net/ApiFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/UIColor+TRBK.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

const char* const ListPath = "/api/v1/shopping_cart/list";
// The trailing segment matches the user id set in SetUp; changing one means changing the other.
const char* const SavePath = "/api/shopping_cart/save/1024";

// Supplier A (delivery condition: 100 yuan): fixed gifts 7 (50 yuan earn a cup), same-goods
// gift 8 (10 bottles earn 1 bottle), then two plain lines, the first off sale.
// Supplier B (no condition): choice gift 9 (2 cases earn a bag), a special offer line (22).
const char* const Cart = R"({"data":{"code":200,
  "agents":[{"agentCode":"A","agentName":"东方食品批发","kind":"money","needAmount":100},
            {"agentCode":"B","agentName":"西城饮料商行"}],
  "activities":[
    {"activityId":7,"agentCode":"A","activityTitle":"满50送杯","activityType":"sales_free","conditionType":"money","conditionAmount":50,
     "freeAmount":0,"freeGoods":[{"goodsId":901,"freeUnit":"个","title":"玻璃杯","amount":1}]},
    {"activityId":8,"agentCode":"A","activityTitle":"买十送一","activityType":"sales_free","freeType":"same","conditionType":"unit",
     "conditionUnit":"瓶","conditionAmount":10,"freeAmount":1,"freeUnit":"瓶"},
    {"activityId":9,"agentCode":"B","activityTitle":"两箱任选","activityType":"sales_free","conditionType":"unit","conditionUnit":"箱",
     "conditionAmount":2,"freeAmount":1,"freeUnit":"包","freeGoods":[{"goodsId":951,"title":"薯片"},{"goodsId":952,"title":"坚果"}]},
    {"activityId":10,"agentCode":"B","activityType":"special_offer"}],
  "goods":[
    {"shopCartGoodId":11,"goodsId":101,"agentCode":"A","activityId":7,"amount":2,"price":30,"unit":"瓶","salesUnit":"瓶","salesUnitFactor":1,"isActivity":true,"title":"乌龙茶 500ml"},
    {"shopCartGoodId":12,"goodsId":102,"agentCode":"A","activityId":8,"amount":24,"price":2,"unit":"瓶","salesUnit":"瓶","salesUnitFactor":6,"isActivity":true,"title":"矿泉水 550ml"},
    {"shopCartGoodId":13,"goodsId":103,"agentCode":"A","activityId":0,"amount":1,"price":5,"status":"disable","salesUnitFactor":1,"title":"话梅 100g"},
    {"shopCartGoodId":14,"goodsId":104,"agentCode":"A","activityId":0,"amount":3,"price":1,"salesUnitFactor":1,"title":"口香糖"},
    {"shopCartGoodId":21,"goodsId":201,"agentCode":"B","activityId":9,"amount":3,"price":40,"unit":"瓶","assitUnit":"箱","salesUnit":"箱",
     "unitFactor":12,"salesUnitFactor":1,"isActivity":true,"title":"橙汁 1L"},
    {"shopCartGoodId":22,"goodsId":202,"agentCode":"B","activityId":10,"amount":2,"price":1.5,"originalPrice":2,"onSale":true,"unit":"包",
     "salesUnit":"包","salesUnitFactor":1,"isActivity":true,"title":"饼干"}],
  "conditionUnit":["箱"]}})";

// No suppliers, so the table gets no sections.
const char* const EmptyCart = R"({"data":{"code":200,"agents":[],"conditionUnit":[]}})";

class QVShopCarScreenTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        // Must match the id at the end of SavePath, or saves go to an unrouted path.
        global->setUserId(1024);
        // Saves succeed unless a test re-routes the path with a refusal.
        server->route("POST", SavePath, Reply::json(R"({"data":{"code":200}})"));
        // Lets the ShopCar storyboard build the controller in open; TearDown removes the
        // storyboard again.
        registerCartScenes();
        window = ui::Window::create();
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        // Banners and HUDs are dismissed while the window still exists, and the root is cleared so
        // the controllers are released before the fixture's pointers are reset.
        kit::BannerMessage::dismissAllNotifications();
        if (window) {
            kit::ProgressHUD::hideAllHUDsForView(window, false);
            window->setRootViewController(nullptr);
        }
        controller.reset();
        navigation.reset();
        cart.reset();
        window.reset();
        // Runs work queued while the views were torn down before the storyboard and server go
        // away.
        drain();
        ui::Storyboard::removeStoryboard("ShopCar");
        ui::Application::sharedApplication()->resetForTesting();
        ApiFixture::TearDown();
    }

    // The cart screen on its own cart, in a navigation controller, after the first load.
    void open(const std::string& reply = Cart)
    {
        server->route("GET", ListPath, Reply::json(reply));
        cart = QVShopCarViewModel::create();
        // A failed ASSERT here ends only this helper; the calling test continues.
        controller = QVBaseViewController::controllerWithViewModel<QVShopCarController>(cart, "ShopCar");
        ASSERT_TRUE(controller);
        navigation = ui::NavigationController::create(controller);
        navigation->navigationBar()->setTranslucent(false);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        // The first load happens here, so tests start from a loaded table.
        settle();
    }

    // Drains queued work, moves the clock on by 1 so timed work can fire, drains what that work
    // queued, then lays out.
    void settle()
    {
        drain();
        advance(1);
        drain();
        window->layoutIfNeeded();
    }

    std::shared_ptr<ui::TableView> table() const { return controller->shopCarTableView(); }

    // Scrolls the row to the middle and lays out first, so the table has a cell to return for it.
    // The result is null when the row is not a product cell.
    std::shared_ptr<QVShopCarProductCell> productCell(std::ptrdiff_t section, std::ptrdiff_t row)
    {
        auto t = table();
        t->scrollToRowAtIndexPath({ section, row }, ui::TableViewScrollPosition::Middle, false);
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<QVShopCarProductCell>(t->cellForRowAtIndexPath({ section, row }));
    }

    // Only HUDs with text are kept, so the result lists toast messages.
    std::vector<std::string> hudTexts() const
    {
        std::vector<std::string> texts;
        for (auto& hud : kit::ProgressHUD::allHUDsForView(window))
            if (!hud->labelText().empty())
                texts.push_back(hud->labelText());
        return texts;
    }

    std::shared_ptr<ui::AlertController> shownAlert() const
    {
        // Null when nothing is presented or the presented controller is not an alert.
        return std::dynamic_pointer_cast<ui::AlertController>(navigation ? navigation->presentedViewController() : nullptr);
    }

    std::size_t saves() const { return server->requestsTo(SavePath).size(); }

    std::shared_ptr<QVShopCarViewModel> cart;
    std::shared_ptr<QVShopCarController> controller;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
};

// A bare table of the data source, for the row rules without a screen.
class Mode : public QVShopCarTableViewDataSourceAndDelegatePro {
public:
    bool isEditState() const override { return edit; }
    std::shared_ptr<ui::NavigationController> shopCarNavigationController() const override { return nullptr; }
    bool edit { false };
};

}

TEST_F(QVShopCarScreenTest, RowsAndHeightsFollowTheTreeAndTheMode)
{
    open();
    auto t = table();
    ASSERT_TRUE(t);
    // One section per supplier.
    ASSERT_EQ(t->numberOfSections(), 2);
    // A: activity 7 (row 0) + 1 line, activity 8 (row 2) + 1 line, plain group (row 4) + 2 lines.
    EXPECT_EQ(t->numberOfRowsInSection(0), 7);
    EXPECT_EQ(t->numberOfRowsInSection(1), 4);
    struct Case {
        ui::IndexPath at;
        const char* kind; // "activity", "product" or "plain"
        double payHeight;
        double editHeight;
    };
    // Expected height in pay mode and in edit mode for each kind of row; rows not listed are
    // product rows of the same height.
    const Case cases[] = {
        { { 0, 0 }, "activity", 65, 40 },
        { { 0, 1 }, "product", 157, 157 },
        { { 0, 2 }, "activity", 40, 40 }, // same goods
        { { 0, 3 }, "product", 157, 157 },
        { { 0, 4 }, "plain", 10, 40 }, // a plain group after others
        { { 0, 5 }, "product", 157, 157 },
        { { 0, 6 }, "product", 157, 157 },
        { { 1, 0 }, "activity", 65, 40 },
        { { 1, 2 }, "plain", 10, 40 }, // special-offer lines travel as a plain group
    };
    auto source = controller->tableViewDataSourceAndDelegate();
    for (bool edit : { false, true }) {
        // The bar button toggles the mode, so it is tapped only when the mode differs from the one
        // wanted.
        if (edit != controller->isEditState())
            controller->barBtn()->tap();
        window->layoutIfNeeded();
        for (auto& c : cases) {
            SCOPED_TRACE(std::string(c.kind) + " at " + std::to_string(c.at.section) + "/" + std::to_string(c.at.row) + (edit ? " edit" : " pay"));
            // Heights come from the data source itself, not from the laid-out table.
            EXPECT_EQ(source->heightForRowAtIndexPath(*t, c.at), edit ? c.editHeight : c.payHeight);
            auto cell = source->cellForRowAtIndexPath(*t, c.at);
            ASSERT_TRUE(cell);
            if (std::string(c.kind) == "activity")
                EXPECT_TRUE(std::dynamic_pointer_cast<QVShopCarActivityCell>(cell));
            else if (std::string(c.kind) == "product")
                EXPECT_TRUE(std::dynamic_pointer_cast<QVShopCarProductCell>(cell));
            else
                EXPECT_EQ(cell->reuseIdentifier(), "UITableViewCell");
        }
        EXPECT_EQ(source->heightForHeaderInSection(*t, 0), 50);
        // A's footer is taller in pay mode because it also shows its delivery condition; in edit
        // mode both footers are plain 10-point separators.
        EXPECT_EQ(source->heightForFooterInSection(*t, 0), edit ? 10 : 56) << "A has a delivery condition";
        EXPECT_EQ(source->heightForFooterInSection(*t, 1), edit ? 10 : 40);
        auto footer = source->viewForFooterInSection(*t, 0);
        if (edit)
            EXPECT_TRUE(std::dynamic_pointer_cast<QVShopCarSeparateFoot>(footer));
        else
            EXPECT_TRUE(std::dynamic_pointer_cast<QVShopCarAgentInfoFooter>(footer));
        auto header = std::dynamic_pointer_cast<QVShopCarAgentHeader>(source->viewForHeaderInSection(*t, 1));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->agentNameLabel()->text(), "西城饮料商行");
        // The header button's tag is its section, here 1.
        EXPECT_EQ(header->selectedBtn()->tag(), 1);
        // In pay mode the button shows the pay selection, which starts on; in edit mode it shows
        // the delete selection, which starts off.
        EXPECT_EQ(header->selectedBtn()->isSelected(), !edit) << "lines start selected to pay, not to delete";
    }
}

TEST_F(QVShopCarScreenTest, AllOutsideActivitiesStartsWithAZeroHighRow)
{
    open(R"({"data":{"code":200,"agents":[{"agentCode":"A","agentName":"甲"}],"activities":[],
        "goods":[{"shopCartGoodId":1,"goodsId":1,"agentCode":"A","activityId":0,"amount":1,"price":2,"salesUnitFactor":1}]}})");
    auto t = table();
    ASSERT_EQ(t->numberOfRowsInSection(0), 2);
    // The plain group's row stays in the table but with 0 height.
    EXPECT_EQ(t->rectForRowAtIndexPath({ 0, 0 }).height(), 0);
    auto cell = productCell(0, 1);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->topDashLine()->isHidden());
    EXPECT_TRUE(cell->bottomDashLine()->isHidden());
    EXPECT_TRUE(cell->giftLabel()->isHidden());
}

TEST_F(QVShopCarScreenTest, LineRowsShowDashesGiftsNoticesAndPrices)
{
    open();
    struct Case {
        ui::IndexPath at;
        // Both fields give whether the dash is hidden: false means drawn.
        bool topDash, bottomDash;
        const char* gift; // nullptr: hidden
        const char* notice; // nullptr: hidden
        const char* unit;
        std::int64_t steps;
        const char* original; // nullptr: hidden
    };
    // 11 is 2 bottles in steps of 1. 12 is 24 bottles in steps of 6, so 4 steps, and 24 over a
    // condition of 10 gives 2 free bottles. 13 has no sales unit, so its unit reads x1件. 22 shows
    // its original price of 2 beside the sale price.
    const Case cases[] = {
        { { 0, 1 }, false, true, nullptr, nullptr, "x1瓶", 2, nullptr },
        { { 0, 3 }, false, true, "赠2瓶", nullptr, "x6瓶", 4, nullptr },
        { { 0, 5 }, true, true, nullptr, "商品已下架，无法购买", "x1件", 1, nullptr },
        { { 1, 3 }, true, true, nullptr, nullptr, "x1包", 2, "￥2" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.section) + "/" + std::to_string(c.at.row));
        auto cell = productCell(c.at.section, c.at.row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->topDashLine()->isHidden(), c.topDash);
        EXPECT_EQ(cell->bottomDashLine()->isHidden(), c.bottomDash);
        EXPECT_EQ(cell->giftLabel()->isHidden(), !c.gift);
        if (c.gift) {
            EXPECT_EQ(cell->giftLabel()->text(), c.gift);
        }
        EXPECT_EQ(cell->noticeLabel()->isHidden(), !c.notice);
        // The off-sale sign is shown exactly when the notice is.
        EXPECT_EQ(cell->disableSign()->isHidden(), !c.notice);
        if (c.notice) {
            EXPECT_EQ(cell->noticeLabel()->text(), c.notice);
        }
        EXPECT_EQ(cell->unitLabel()->text(), c.unit);
        EXPECT_EQ(cell->numberView()->number(), c.steps);
        EXPECT_EQ(cell->originalPriceLabel()->isHidden(), !c.original);
        if (c.original) {
            EXPECT_EQ(cell->originalPriceLabel()->attributedText()->string(), c.original);
        }
        // Every line starts selected to pay.
        EXPECT_TRUE(cell->selectedBtn()->isSelected());
    }
    // The same cells, re-laid out in edit mode.
    controller->barBtn()->tap();
    window->layoutIfNeeded();
    auto same = productCell(0, 3);
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->giftLabel()->isHidden()) << "no gift label in edit mode";
    EXPECT_FALSE(same->selectedBtn()->isSelected()) << "the delete selection shows";
}

TEST(QVShopCarProductCellTest, BindingLeavesTheAmountAndOnlyTheOperatorChangesIt)
{
    struct Case {
        const char* what;
        int amount;
        int factor;
        std::int64_t shown;
        int afterPlus; // the amount after one tap on plus
    };
    // The view shows the amount over the factor, rounded up, and plus sets the amount to (steps +
    // 1) x factor: 5 in steps of 2 shows 3, and one plus gives 4 x 2 = 8. A factor of 0 or below
    // counts as 1.
    const Case cases[] = {
        { "whole steps", 12, 6, 2, 18 },
        { "a part step rounds up for the view", 5, 2, 3, 8 },
        { "a factor of 0 steps by 1", 7, 0, 7, 8 },
        { "a negative factor steps by 1", 3, -2, 3, 4 },
    };
    // Records what the cell reports, so the test can tell binding apart from an operator's change.
    class Listener : public QVShopCarProductCellDelegate {
    public:
        void handleSelectedBtn(const std::shared_ptr<QVShopCarProductCell>& cell) override { selected.push_back(cell); }
        void handleNumber(const std::shared_ptr<QVShopCarProductViewModel>& p) override { numbers.push_back(p->amount()); }
        std::vector<std::shared_ptr<QVShopCarProductCell>> selected;
        std::vector<int> numbers;
    };
    // One cell for every case, as the table reuses it.
    auto cell = QVShopCarProductCell::create();
    auto listener = std::make_shared<Listener>();
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A line view model built from an empty object, with only the fields the cell reads set on
        // it.
        auto line = QVBaseViewModel::initWithInfo<QVShopCarProductViewModel>(Value::parseJson("{}").value_or(Value()));
        line->setAmount(c.amount);
        line->setSalesUnitFactor(c.factor);
        line->setSalesUnit("瓶");
        cell->setDelegate(listener);
        listener->numbers.clear();
        cell->bindViewModel(line);
        EXPECT_EQ(line->amount(), c.amount) << "binding rewrites nothing";
        EXPECT_TRUE(listener->numbers.empty()) << "binding is not the operator's change";
        EXPECT_EQ(cell->numberView()->number(), c.shown);
        // The number view's upper limit is 9999 whatever the line.
        EXPECT_EQ(cell->numberView()->maxNumber(), 9999);
        cell->numberView()->onAddBtnClicked();
        EXPECT_EQ(line->amount(), c.afterPlus);
        // The delegate hears the new amount exactly once per tap.
        EXPECT_EQ(listener->numbers, std::vector<int> { c.afterPlus });
    }
    cell->onSelectedBtnClicked();
    ASSERT_EQ(listener->selected.size(), 1u);
    // The selection button reports the cell itself.
    EXPECT_EQ(listener->selected[0], cell);
}

TEST_F(QVShopCarScreenTest, RebindingReusedRowsLeavesEveryAmount)
{
    open();
    std::vector<std::int32_t> before;
    // Amounts in enumeration order, to compare after the scrolling.
    cart->enumProduct([&](const auto&, const auto&, const std::shared_ptr<QVShopCarProductViewModel>& line, bool&) { before.push_back(line->amount()); });
    // Scrolling all the way down and up again binds reused rows to other lines.
    for (int pass = 0; pass < 2; ++pass) {
        // Visits every row of each section so cells are dequeued and rebound to other lines, then
        // reloads the table and does it again.
        for (std::ptrdiff_t row = 0; row < table()->numberOfRowsInSection(0); ++row)
            productCell(0, row);
        for (std::ptrdiff_t row = 0; row < table()->numberOfRowsInSection(1); ++row)
            productCell(1, row);
        table()->reloadData();
        window->layoutIfNeeded();
    }
    std::vector<std::int32_t> after;
    cart->enumProduct([&](const auto&, const auto&, const std::shared_ptr<QVShopCarProductViewModel>& line, bool&) { after.push_back(line->amount()); });
    EXPECT_EQ(after, before);
    // Gives any save triggered by a rebinding time to fire; none may.
    advance(2);
    drain();
    EXPECT_EQ(saves(), 0u) << "nothing to save";
}

TEST_F(QVShopCarScreenTest, AQuantityChangeIsSavedOnceAfterThePause)
{
    open();
    auto cell = productCell(0, 3); // 24 bottles in steps of 6
    ASSERT_TRUE(cell);
    auto line = cell->viewModel();
    cell->numberView()->onAddBtnClicked();
    // 4 steps + 1 = 5, times 6.
    EXPECT_EQ(line->amount(), 30);
    advance(0.5);
    drain();
    // 0.5 after the change, nothing is saved yet; by 0.9 exactly one save has gone out, so the
    // pause lies between the two.
    EXPECT_EQ(saves(), 0u);
    advance(0.4);
    drain();
    ASSERT_EQ(saves(), 1u);
    auto body = json(server->requestsTo(SavePath)[0].body);
    bool found = false;
    // The save body carries an update list of items keyed by cart-line id.
    for (auto& item : body["update"].items())
        if (item["id"] == Value(12)) {
            EXPECT_EQ(item["amount"], Value(30));
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(QVShopCarScreenTest, ModesSwitchByTheBarButtonAndLeavingEditModeSaves)
{
    open();
    EXPECT_FALSE(controller->isEditState());
    EXPECT_TRUE(controller->delPanel()->isHidden());
    EXPECT_FALSE(controller->payPanel()->isHidden());
    // Pay mode is the starting mode: delete panel hidden, pay panel shown.
    EXPECT_EQ(controller->totalPriceLabel()->text(), "合计:￥239"); // 60 + 48 + 5 + 3 + 120 + 3: all selected
    controller->barBtn()->tap();
    EXPECT_EQ(controller->barBtn()->title(), "完成");
    EXPECT_TRUE(controller->isEditState());
    EXPECT_FALSE(controller->delPanel()->isHidden());
    drain();
    EXPECT_EQ(saves(), 0u) << "entering edit mode saves nothing";
    controller->barBtn()->tap();
    EXPECT_EQ(controller->barBtn()->title(), "编辑");
    EXPECT_TRUE(controller->delPanel()->isHidden());
    drain();
    // Leaving edit mode sends one save.
    EXPECT_EQ(saves(), 1u);

    // Leaving the screen saves too.
    auto other = ui::ViewController::create();
    navigation->pushViewController(other, false);
    window->layoutIfNeeded();
    drain();
    // Pushing another screen over the cart sends one more save.
    EXPECT_EQ(saves(), 2u);
}

TEST_F(QVShopCarScreenTest, SelectionsAndSelectAllFollowTheirMode)
{
    open();
    EXPECT_TRUE(controller->selectedAllToPayBtn()->isSelected());
    EXPECT_FALSE(controller->selectedAllToDelBtn()->isSelected());
    // Unselect one line to pay.
    auto cell = productCell(0, 1);
    ASSERT_TRUE(cell);
    auto line = cell->viewModel();
    cell->selectedBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_FALSE(line->selectToPay());
    EXPECT_FALSE(controller->selectedAllToPayBtn()->isSelected());
    EXPECT_EQ(controller->totalPriceLabel()->text(), "合计:￥179");
    // The supplier header selects all of A again.
    auto header = std::dynamic_pointer_cast<QVShopCarAgentHeader>(table()->headerViewForSection(0));
    ASSERT_TRUE(header);
    // The header shows off once one of A's lines is unselected; tapping it selects all of A again.
    EXPECT_FALSE(header->selectedBtn()->isSelected());
    header->selectedBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(line->selectToPay());
    EXPECT_TRUE(controller->selectedAllToPayBtn()->isSelected());
    // Select all to delete in edit mode; the pay selection is untouched.
    controller->barBtn()->tap();
    controller->selectedAllToDelBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(controller->selectedAllToDelBtn()->isSelected());
    EXPECT_TRUE(cart->allSelectedToDel());
    // Selecting all to delete leaves the pay selection as it was, since the two selections are
    // kept apart.
    EXPECT_TRUE(cart->allSelectedToPay());
    controller->selectedAllToPayBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_FALSE(cart->allSelectedToPay());
    // Tapping the pay select-all while everything is selected clears the pay selection, so the
    // total drops to 0.
    EXPECT_EQ(controller->totalPriceLabel()->text(), "合计:￥0");
}

TEST_F(QVShopCarScreenTest, DeletingAsksFirstThenToastsOrAlerts)
{
    open();
    controller->barBtn()->tap();
    window->layoutIfNeeded();
    controller->delBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // With nothing selected to delete, a banner appears and no confirmation alert opens.
    ASSERT_TRUE(kit::BannerMessage::currentBanner());
    EXPECT_EQ(kit::BannerMessage::currentBanner()->title(), "请选择要删除的商品");
    EXPECT_FALSE(shownAlert());

    auto cell = productCell(1, 3);
    ASSERT_TRUE(cell);
    auto line = cell->viewModel();
    cell->selectedBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(line->selectToDel());

    // A refusal keeps the cart and alerts.
    server->route("POST", SavePath, Reply::json(R"({"data":{"code":500,"desc":"删除出错"}})"));
    controller->delBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "确定删除商品");
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "确定");
    EXPECT_EQ(alert->actions()[1]->title(), "取消");
    // Action 0 confirms and sends the deletion; action 1 cancels.
    ASSERT_TRUE(alert->tapAction(0, false));
    settle();
    auto failure = shownAlert();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->title(), "删除失败");
    EXPECT_EQ(failure->message(), "删除出错");
    ASSERT_EQ(failure->actions().size(), 1u);
    ASSERT_TRUE(failure->tapAction(0, false));
    settle();
    // After a refusal the table keeps all four rows of B.
    EXPECT_EQ(table()->numberOfRowsInSection(1), 4);

    // Cancelling sends nothing.
    auto before = saves();
    controller->delBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(shownAlert());
    ASSERT_TRUE(shownAlert()->tapAction(1, false));
    settle();
    EXPECT_EQ(saves(), before);

    // Accepted: the line goes and a toast says so.
    server->route("POST", SavePath, Reply::json(R"({"data":{"code":200}})"));
    controller->delBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(shownAlert());
    ASSERT_TRUE(shownAlert()->tapAction(0, false));
    drain();
    // The success toast shows before settle moves the clock on.
    EXPECT_EQ(hudTexts(), std::vector<std::string> { "删除成功" });
    settle();
    EXPECT_EQ(table()->numberOfRowsInSection(1), 2) << "the special offer's group went with its only line";
}

TEST_F(QVShopCarScreenTest, DeletingTheLastGoodsInEditModeReturnsToPayModeWithoutASave)
{
    open(R"({"data":{"code":200,"agents":[{"agentCode":"A","agentName":"甲"}],"activities":[],
        "goods":[{"shopCartGoodId":1,"goodsId":1,"agentCode":"A","activityId":0,"amount":1,"price":2,"salesUnitFactor":1}]}})");
    controller->barBtn()->tap();
    controller->selectedAllToDelBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    controller->delBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(shownAlert());
    ASSERT_TRUE(shownAlert()->tapAction(0, false));
    settle();
    // Leaving edit mode after the last line is deleted sends no save of its own.
    EXPECT_EQ(saves(), 1u) << "the deletion only";
    EXPECT_FALSE(controller->isEditState());
    EXPECT_TRUE(controller->delPanel()->isHidden());
    // With no goods left the mode switch and the pay select-all are disabled.
    EXPECT_FALSE(controller->barBtn()->isEnabled());
    EXPECT_FALSE(controller->selectedAllToPayBtn()->isEnabled());
}

TEST_F(QVShopCarScreenTest, TheChecksBeforeAnOrderStopAtTheFirstThatApplies)
{
    struct Case {
        const char* what;
        std::vector<std::int64_t> selected; // cart-line ids selected to pay
        const char* alert;
        const char* toast;
        const char* pushed;
    };
    // Cases go in the order of the checks, and each case would also fail a later check: {13} is 5
    // yuan, short of A's 100, yet only the off-sale toast shows. {14} is 3 yuan. {21} is 3 cases,
    // which reach B's choice gift of 2 cases. {11, 12, 14} is 111 yuan and has only fixed and
    // same-goods gifts.
    const Case cases[] = {
        { "nothing selected, even with an off-sale line", {}, "没有选择任何商品", nullptr, nullptr },
        { "off sale, with an unmet condition too", { 13 }, nullptr, "存在已下架商品，请先删除", nullptr },
        { "an ended activity", { 23 }, nullptr, "存在无效活动商品，请先删除", nullptr },
        { "an unmet delivery condition", { 14 }, nullptr, "您有订单未达到配送条件！", nullptr },
        { "choice gifts reached", { 21 }, nullptr, nullptr, "QVSelectGiftsController" },
        { "no gifts to choose", { 11, 12, 14 }, nullptr, nullptr, "QVMakeOrderController" },
    };
    std::string reply = Cart;
    // An ended activity's line for B.
    reply.replace(reply.find(R"("title":"饼干"})"), std::string(R"("title":"饼干"})").size(),
        R"("title":"饼干"},{"shopCartGoodId":23,"goodsId":203,"agentCode":"B","activityId":55,"amount":1,"price":7,"unit":"包","isActivity":false})");
    open(reply);
    // Stand-ins for the next screens, so that the pushes can be seen.
    std::vector<std::string> opened;
    for (const char* id : { "QVSelectGiftsController", "QVMakeOrderController" })
        ui::Storyboard::registerScene("ShopCar", id, [&opened, id] {
            opened.push_back(id);
            return QVBaseViewController::create();
        });
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        opened.clear();
        cart->enumProduct([&](const auto&, const auto&, const std::shared_ptr<QVShopCarProductViewModel>& line, bool&) {
            // Each line's selection is set from the case, so no selection carries over.
            line->setSelectToPay(std::find(c.selected.begin(), c.selected.end(), line->shopCartGoodId()) != c.selected.end());
        });
        controller->payBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        auto alert = shownAlert();
        EXPECT_EQ(bool(alert), bool(c.alert));
        if (alert) {
            EXPECT_EQ(alert->title(), c.alert);
            // The nothing-selected alert has this message and a single action, which closes it.
            EXPECT_EQ(alert->message(), "请选择商品");
            EXPECT_EQ(alert->actions().size(), 1u);
            alert->tapAction(0, false);
        }
        EXPECT_EQ(hudTexts(), c.toast ? std::vector<std::string> { c.toast } : std::vector<std::string> {});
        EXPECT_EQ(opened, c.pushed ? std::vector<std::string> { c.pushed } : std::vector<std::string> {});
        if (c.pushed) {
            // Moves the clock so the push completes before the test checks the top controller and
            // pops back.
            advance(1);
            EXPECT_NE(navigation->topViewController(), controller);
            navigation->popToRootViewController(false);
        }
        // Lets the timed work of this case run out, so the next case's HUD list starts with only
        // its own toast.
        advance(2);
        drain();
        window->layoutIfNeeded();
    }
}

TEST_F(QVShopCarScreenTest, AnEmptyCartShowsItsNoticeAndDisablesTheSwitches)
{
    open(EmptyCart);
    EXPECT_FALSE(controller->emptyView()->isHidden());
    // An empty cart hides the pay panel and shows the empty notice.
    EXPECT_TRUE(controller->payPanel()->isHidden());
    EXPECT_FALSE(controller->barBtn()->isEnabled());
    EXPECT_FALSE(controller->selectedAllToPayBtn()->isEnabled());
    EXPECT_FALSE(controller->selectedAllToDelBtn()->isEnabled());
    auto image = renderScreenshot(*window, "cart-empty");
    ASSERT_TRUE(image);
    EXPECT_EQ(table()->numberOfSections(), 0);
}

TEST_F(QVShopCarScreenTest, AFailedLoadShowsTheReloadNoticeAndABanner)
{
    // A reply with code 500 is a failed load: the banner shows the server's desc and the reload
    // notice is shown instead of the empty one.
    open(R"({"data":{"code":500,"desc":"服务器忙"}})");
    EXPECT_FALSE(controller->reloadView()->isHidden());
    EXPECT_TRUE(controller->emptyView()->isHidden());
    EXPECT_FALSE(controller->payPanel()->isHidden());
    ASSERT_TRUE(kit::BannerMessage::currentBanner());
    EXPECT_EQ(kit::BannerMessage::currentBanner()->title(), "服务器忙");
    EXPECT_FALSE(controller->barBtn()->isEnabled());
    // The reload notice's button loads again.
    server->route("GET", ListPath, Reply::json(Cart));
    // The reload button is taken as the last subview of the reload notice.
    auto button = std::dynamic_pointer_cast<ui::Button>(controller->reloadView()->subviews().back());
    ASSERT_TRUE(button);
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Tapping it loads the cart again, from the route just set to Cart.
    settle();
    EXPECT_TRUE(controller->reloadView()->isHidden());
    EXPECT_EQ(table()->numberOfSections(), 2);
    EXPECT_TRUE(controller->barBtn()->isEnabled());
}

TEST_F(QVShopCarScreenTest, TheCartRendersInBothModes)
{
    open();
    auto image = renderScreenshot(*window, "cart-pay-mode");
    ASSERT_TRUE(image);
    // At least one of the two sampled points must differ from the reference point, so the screen
    // is not one flat colour.
    EXPECT_FALSE(pixelAt(image, 187, 300) == pixelAt(image, 187, 200) && pixelAt(image, 100, 400) == pixelAt(image, 187, 200));
    // Scroll to the off-sale line and the second supplier.
    table()->scrollToRowAtIndexPath({ 0, 5 }, ui::TableViewScrollPosition::Top, false);
    window->layoutIfNeeded();
    ASSERT_TRUE(renderScreenshot(*window, "cart-pay-mode-lower"));
    table()->scrollToRowAtIndexPath({ 1, 3 }, ui::TableViewScrollPosition::Bottom, false);
    window->layoutIfNeeded();
    ASSERT_TRUE(renderScreenshot(*window, "cart-pay-mode-end"));
    controller->barBtn()->tap();
    table()->scrollToRowAtIndexPath({ 0, 0 }, ui::TableViewScrollPosition::Top, false);
    window->layoutIfNeeded();
    ASSERT_TRUE(renderScreenshot(*window, "cart-edit-mode"));
}

TEST_F(QVShopCarScreenTest, QuantityChangesInTwoSuppliersKeepEveryFooterUnderItsOwnSupplier)
{
    open();
    auto t = table();
    // What the footer of a section should read: a footer of its own bound to that supplier.
    auto expected = [&](std::ptrdiff_t section) {
        auto fresh = QVShopCarAgentInfoFooter::initWithReuseIdentifier("expected");
        fresh->bindViewModel(cart->agents()[std::size_t(section)], cart->limitUnits());
        return fresh;
    };
    int checked = 0;
    auto checkFooters = [&](const std::string& when) {
        window->layoutIfNeeded();
        for (std::ptrdiff_t s = 0; s < t->numberOfSections(); ++s) {
            // A footer that is not on screen comes back null and is skipped; checked counts the
            // comparisons that ran.
            auto footer = std::dynamic_pointer_cast<QVShopCarAgentInfoFooter>(t->footerViewForSection(s));
            if (!footer)
                continue;
            auto want = expected(s);
            EXPECT_EQ(footer->priceLabel()->text(), want->priceLabel()->text()) << when << ", supplier " << s;
            EXPECT_EQ(footer->limitLabel()->isHidden(), want->limitLabel()->isHidden()) << when << ", supplier " << s;
            if (!want->limitLabel()->isHidden()) {
                EXPECT_EQ(footer->limitLabel()->attributedText(), want->limitLabel()->attributedText()) << when << ", supplier " << s;
            }
            ++checked;
        }
    };
    // A tap on the plus button of a line in view, through the window, as the operator does it.
    auto plusInView = [&](std::ptrdiff_t section) {
        for (auto& ip : t->indexPathsForVisibleRows()) {
            auto cell = std::dynamic_pointer_cast<QVShopCarProductCell>(t->cellForRowAtIndexPath(ip));
            if (ip.section != section || !cell)
                continue;
            auto button = cell->numberView()->addBtn();
            gfx::Point centre = button->convertPointToView({ button->bounds().width() / 2, button->bounds().height() / 2 }, nullptr);
            if (centre.y < 80 || centre.y > 540 || !button->isEnabled())
                continue;
            window->tap(centre);
            window->layoutIfNeeded();
            return true;
        }
        return false;
    };
    auto showFooter = [&](std::ptrdiff_t section, bool shown) {
        gfx::Rect footer = t->rectForFooterInSection(section);
        // To show a footer the table scrolls to 200 above it. To hide it, the table goes to the
        // top if the footer sits below 700, or else just past the footer's bottom. Either offset
        // is clamped to the scrollable range.
        double y = shown ? footer.minY() - 200 : (footer.minY() > 700 ? 0 : footer.maxY() + 10);
        t->setContentOffset({ 0, std::clamp(y, 0.0, t->maximumContentOffset().y) });
        window->layoutIfNeeded();
    };

    checkFooters("loaded");
    // A footer leaves the screen and comes back, then a line's quantity changes (the table
    // reloads), in one supplier and then the other.
    for (int round = 0; round < 3; ++round) {
        for (std::ptrdiff_t section : { 0, 1 }) {
            showFooter(section, true);
            showFooter(section, false);
            showFooter(section, true);
            checkFooters("scrolled back");
            ASSERT_TRUE(plusInView(section)) << "a line of supplier " << section << " in view";
            checkFooters("after a change in supplier " + std::to_string(section));
            showFooter(1 - section, true);
            checkFooters("the other footer in view");
        }
    }
    // More than 20 comparisons means the footers were on screen often enough for the checks to
    // count.
    EXPECT_GT(checked, 20);
    renderScreenshot(*window, "cart-footers-after-quantity-changes");
}
