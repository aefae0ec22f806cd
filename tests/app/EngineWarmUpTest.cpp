#include "app/EngineWarmUp.h"

#include "platform/ui/InterfaceRegistry.h"
#include "platform/ui/NavigationController.h"
#include "tests/app/AppWindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

class EngineWarmUpTest : public AppWindowFixture {
protected:
    void SetUp() override
    {
        AppWindowFixture::SetUp();
        scriptStoreWorld(*server);
    }

    // A warm-up that only counts its starts.
    std::shared_ptr<EngineWarmUp> watchCounting(int& starts)
    {
        return EngineWarmUp::watch([&starts] { ++starts; });
    }
};

}

// The login and the four tabs leave the engines alone; the first screen one step from the
// payment page starts the warm-up, once.
TEST_F(EngineWarmUpTest, StartsAtTheOrdersNotAtTheLoginOrTheTabs)
{
    int starts = 0;
    auto warmUp = watchCounting(starts);
    launchSignedIn();
    for (std::size_t tab : { 0, 1, 2, 3, 0 }) {
        tapTab(tab);
        settle();
    }
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(warmUp->started());

    tapTab(3);
    tapText("查看全部订单");
    ASSERT_EQ(shown()->className(), "QVOrderListContainer");
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(warmUp->startedBy(), std::optional<std::string>("QVOrderListContainer"));

    tapText("DD20160502");
    ASSERT_EQ(shown()->className(), "QVOrderDetailController");
    tapBack();
    tapBack();
    tapText("查看全部订单");
    EXPECT_EQ(starts, 1) << "later leading screens start nothing more";
}

// Which screens start it, reached from their tab as a person does; the others start nothing.
TEST_F(EngineWarmUpTest, OnlyScreensNextToThePaymentPageOrAScriptScreenStartIt)
{
    launchSignedIn();
    struct Case {
        std::size_t tab;
        std::vector<std::string> taps; // texts tapped in turn, each once it shows
        std::string reaches;
        bool starts;
    };
    const std::vector<Case> cases {
        { 0, { "我的订单" }, "QVOrderListContainer", true },
        { 2, { "去结算" }, "QVMakeOrderController", true },
        { 3, { "门店信息与设置" }, "QVSettingController", true },
        { 3, { "我的供应商" }, "QVSupplierListController", false },
        { 0, { "我的余额" }, "QVBalanceController", false },
        { 1, { "青岛" }, "QVSearchController", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reaches);
        tapTab(c.tab);
        settle();
        int starts = 0;
        auto warmUp = watchCounting(starts);
        for (const auto& text : c.taps) {
            ASSERT_TRUE(runUntil([&] { settle(); return findLabel(text) != nullptr; }, 30)) << text;
            tapText(text);
        }
        ASSERT_EQ(shown()->className(), c.reaches);
        EXPECT_EQ(starts, c.starts ? 1 : 0);
        EXPECT_EQ(warmUp->startedBy(), c.starts ? std::optional<std::string>(c.reaches) : std::nullopt);
        shownNavigation()->popToRootViewController(false);
        settle();
    }
}

// Every screen named to start the warm-up is one the application can show: a renamed screen
// would otherwise silently stop starting it.
TEST_F(EngineWarmUpTest, EveryLeadingScreenIsARegisteredScene)
{
    auto scenes = ui::registeredScenes();
    for (const auto& name : EngineWarmUp::leadingScreens()) {
        bool found = std::any_of(scenes.begin(), scenes.end(), [&](const auto& scene) { return scene.second == name; });
        EXPECT_TRUE(found) << name;
    }
}
