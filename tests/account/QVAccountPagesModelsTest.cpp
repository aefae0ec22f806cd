// The small models of the account pages: suppliers, the me page, settings and the area nodes.
#include "account/QVAreaPickerObj.h"
#include "account/QVSelfViewModel.h"
#include "account/QVSupplierListViewModel.h"
#include "account/QVUserSettingViewModel.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/rx/Subject.h"
#include "tests/net/ApiFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

// Drives the models' commands against the loopback store API of ApiFixture.
class QVAccountPagesModelsTest : public ApiFixture {
protected:
    // Executes with a null argument, records what the signal sends, expects it to finish and
    // returns the record even if it did not.
    std::shared_ptr<Received> run(const std::shared_ptr<rx::Command<Value, Value>>& command)
    {
        auto r = receive(command->execute(Value()));
        EXPECT_TRUE(finish(r));
        return r;
    }
};

TEST_F(QVAccountPagesModelsTest, TheSupplierListKeepsEachRepliesAgents)
{
    auto model = QVSupplierListViewModel::create();
    // Before any fetch the list is null, not an empty array.
    EXPECT_TRUE(model->list().isNull());

    const char* const reply = R"({"data":{"code":200,"agents":[{"title":"华东批发","lastUpdateDate":"2026-12-01"},{"title":"鲜丰"}]}})";
    server->route("GET", "/api/store/agents", Reply::json(reply));
    auto r = run(model->fetchList());
    ASSERT_FALSE(r->error);
    // The command sends the reply's data object once, and the model keeps that object's agents
    // array.
    EXPECT_EQ(r->values, std::vector<Value> { json(reply)["data"] });
    EXPECT_EQ(model->list(), json(reply)["data"]["agents"]);

    server->route("GET", "/api/store/agents", Reply::json(R"({"data":{"code":200}})"));
    ASSERT_FALSE(run(model->fetchList())->error);
    // A successful reply without agents resets the list to null instead of keeping the old one.
    EXPECT_TRUE(model->list().isNull()) << "the reply had no list";

    model->setList(json(reply)["data"]["agents"]);
    server->route("GET", "/api/store/agents", Reply::json("{}", 500));
    EXPECT_TRUE(run(model->fetchList())->error);
    // The list is set again first, so this shows that a 500 reply leaves the two agents in place.
    EXPECT_EQ(model->list().count(), 2u) << "a failure keeps the list";
}

// The coupon dot compares the server's total with the count stored when the coupon pages were
// last opened from the me page.
TEST_F(QVAccountPagesModelsTest, BalanceFiguresAndTheCouponDot)
{
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    auto model = QVSelfViewModel::create();
    // Builds a balance reply that differs only in the total coupon count.
    auto reply = [](const char* allCoupons) {
        return std::string(R"({"data":{"code":200,"useCash":12345.678,"useCouponNum":3,"cashStatus":true,"allCouponNum":)") + allCoupons + "}}";
    };

    struct Step {
        const char* name;
        const char* allCoupons;
        bool openCoupons; // the coupon pages are opened after the reload
        bool dot;         // after the reload
    };
    const Step steps[] = {
        { "first run, nothing stored", "3", true, true },
        { "the same total after opening", "3", false, false },
        { "a grown total", "4", false, true },
        { "opened again", "4", true, true },
        { "fewer than stored (used or expired)", "2", false, false },
        { "zero with nothing stored", "0", false, false },
    };
    // Clears the stored count so the first step starts with nothing stored.
    defaults.removeObjectForKey(kCouponCountKey);
    for (auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Clears the stored count again, so the last step sees a total of zero with nothing stored
        // and must show no dot.
        if (std::string(step.name) == "zero with nothing stored")
            defaults.removeObjectForKey(kCouponCountKey);
        server->route("GET", "/api/balance/remind", Reply::json(reply(step.allCoupons)));
        auto r = run(model->refreshBalance());
        ASSERT_FALSE(r->error);
        // Traced through the steps: 3 with nothing stored shows the dot and opening stores 3; 3
        // against 3 hides it; 4 against 3 shows it; opening again stores 4; 2 against 4 hides it;
        // 0 with nothing stored hides it.
        EXPECT_EQ(model->haveNewCoupon(), step.dot);
        EXPECT_EQ(model->allCouponCount(), std::stoll(step.allCoupons));
        if (step.openCoupons) {
            model->readNewCoupon();
            EXPECT_FALSE(model->haveNewCoupon());
            // Opening the coupon pages stores the current total as the compared count.
            EXPECT_EQ(defaults.integerForKey(kCouponCountKey), std::stoll(step.allCoupons));
        }
    }
    // The balance is grouped by thousands and rounded to two decimals, 12345.678 giving
    // "12,345.68"; the coupon text is the usable count, 3, not the total.
    EXPECT_EQ(model->balance(), "12,345.68");
    EXPECT_EQ(model->coupon(), "3");
    // The balance flag is still set after all the reloads and only readNewBalance clears it.
    EXPECT_TRUE(model->haveNewBalance());
    model->readNewBalance();
    EXPECT_FALSE(model->haveNewBalance());

    // A failed reload keeps the figures.
    server->route("GET", "/api/balance/remind", Reply::json("{}", 500));
    EXPECT_TRUE(run(model->refreshBalance())->error);
    EXPECT_EQ(model->balance(), "12,345.68");
}

TEST_F(QVAccountPagesModelsTest, TheBalancePageHandsItsBalanceBack)
{
    auto model = QVSelfViewModel::create();
    auto balances = rx::Subject<Value>::create();
    model->bindBalance(balances->signal());
    balances->sendNext(Value(88.5));
    // Whole tenths keep their form, 88.5 staying "88.5", while 3.14159 is cut to "3.14"; a
    // non-number clears the balance.
    EXPECT_EQ(model->balance(), "88.5");
    balances->sendNext(Value(3.14159));
    EXPECT_EQ(model->balance(), "3.14");
    balances->sendNext(Value("abc"));
    EXPECT_EQ(model->balance(), std::nullopt) << "not a number";
}

TEST_F(QVAccountPagesModelsTest, TheVersionCheckAnswersWhetherTheServerIsAhead)
{
    auto model = QVSelfViewModel::create();
    // The check answers true for a server version above the client's and false for one below it.
    for (auto [version, newer] : { std::pair { "999.0", true }, std::pair { "0.0.1", false } }) {
        SCOPED_TRACE(version);
        server->route("GET", "/api/client/lastVersion", Reply::json(std::string(R"({"data":{"code":200,"version":")") + version + "\"}}"));
        // Called without run so that a failure to finish or an error stops this case with a
        // message.
        auto r = receive(model->checkVersionCommand()->execute(Value()));
        ASSERT_TRUE(finish(r));
        ASSERT_FALSE(r->error) << r->error->localizedDescription();
        EXPECT_EQ(r->values, std::vector<Value> { Value(newer) });
    }
}

TEST_F(QVAccountPagesModelsTest, SettingsRowsApprovalModelAndLogout)
{
    server->route("GET", "/api/store/approveStatus", Reply::json(R"({"data":{"code":200,"status":"ok"}})"));
    server->route("POST", "/api/auth/logout", Reply::json(R"({"data":{"code":200}})"));
    auto model = QVUserSettingViewModel::create();
    // Two sections: three rows of store details, then the approval row.
    EXPECT_EQ(model->settingData(), (QVUserSettingViewModel::Sections { { "商店名称", "设置密码", "收货地址" }, { "商店审核" } }));
    auto checking = model->shopCheckingViewModel();
    ASSERT_TRUE(checking);
    // Creating the settings model starts the approval query, and runUntil waits for the status to
    // arrive.
    EXPECT_TRUE(checking->queryCheckingState()->isExecuting()) << "the query starts with the settings";
    ASSERT_TRUE(runUntil([&] { return checking->status().has_value(); }, 600));
    EXPECT_EQ(checking->status(), "ok");

    global->setUserName(std::string("13800000000"));
    global->setUserId(42);
    global->setIsInitComplete(true);
    // Logout sends no values and completes once.
    auto r = run(model->quit());
    EXPECT_FALSE(r->error);
    EXPECT_TRUE(r->values.empty());
    EXPECT_EQ(r->completions, 1);
    // Logging out clears the user name, user id and init flag, yet the last user name stays stored
    // under its own key.
    EXPECT_EQ(global->userName(), std::nullopt);
    EXPECT_EQ(global->userId(), std::nullopt);
    EXPECT_FALSE(global->isInitComplete());
    EXPECT_EQ(fnd::UserDefaults::standardUserDefaults().objectForKey(kLastUserNameKey), Value("13800000000"));
}

TEST_F(QVAccountPagesModelsTest, AScriptsStoreNameIsTakenOnlyAsText)
{
    auto model = QVUserSettingViewModel::create();
    auto checking = model->shopCheckingViewModel();
    checking->setShopName("旧名");
    struct Case {
        Value userInfo;
        bool taken;
        const char* name;
    };
    // Only a string shopTitle is taken, an empty one included; a number, an array, a missing key
    // or a null userInfo are refused. The cases share one model, so each refused case still shows
    // the last taken name.
    const Case cases[] = {
        { Value::dictionary({ { "shopTitle", "<b>新名</b>" } }), true, "<b>新名</b>" },
        { Value::dictionary({ { "shopTitle", 12 } }), false, "<b>新名</b>" },
        { Value::dictionary({ { "shopTitle", Value::array({ "x" }) } }), false, "<b>新名</b>" },
        { Value::dictionary({ { "other", "x" } }), false, "<b>新名</b>" },
        { Value(), false, "<b>新名</b>" },
        { Value::dictionary({ { "shopTitle", "" } }), true, "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.userInfo.dump());
        EXPECT_EQ(model->applyShopInfoChange({ kReactNativeShopInfoChange, {}, c.userInfo }), c.taken);
        EXPECT_EQ(checking->shopName(), c.name);
    }
}

TEST_F(QVAccountPagesModelsTest, AreaNodesFromAnAreaListAndTheirChildren)
{
    // The second node's id is a string and it has no parentsId, so its parent id reads as 0.
    auto nodes = QVAreaPickerObj::nodesFromAreaList(
        json(R"({"code":200,"areaList":[{"level":2,"id":310100,"parentsId":310000,"name":"上海市"},{"level":2,"id":"310200","name":"县"}]})"));
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->level(), 2);
    EXPECT_EQ(nodes[0]->objID(), 310100);
    EXPECT_EQ(nodes[0]->parentId(), 310000);
    EXPECT_EQ(nodes[0]->name(), "上海市");
    EXPECT_EQ(nodes[1]->parentId(), 0);
    EXPECT_TRUE(nodes[0]->subAreaObjs().empty());
    // A reply without areaList gives no nodes.
    EXPECT_TRUE(QVAreaPickerObj::nodesFromAreaList(json(R"({"code":200})")).empty());

    auto province = QVAreaPickerObj::create();
    province->setObjID(310000);
    struct Case {
        std::int32_t objID;
        std::int32_t parentId;
        bool added;
    };
    // A repeated id is refused, as is a node whose parent id is not the province's; accepted nodes
    // keep their order.
    const Case cases[] = { { 310100, 310000, true }, { 310100, 310000, false }, { 320100, 320000, false }, { 310200, 310000, true } };
    for (auto& c : cases) {
        auto node = QVAreaPickerObj::create();
        node->setObjID(c.objID);
        node->setParentId(c.parentId);
        EXPECT_EQ(province->addSubAreaObj(node), c.added) << c.objID << " under " << c.parentId;
    }
    ASSERT_EQ(province->subAreaObjs().size(), 2u);
    // Lookup by id finds the second child and returns null for an unknown id.
    EXPECT_EQ(province->subAreaObjAtId(310200), province->subAreaObjs()[1]);
    EXPECT_EQ(province->subAreaObjAtId(999), nullptr);
}

}
