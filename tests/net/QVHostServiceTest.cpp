/*
 * Tests the app-version check against the loopback server. checkVersion compares a server value
 * with the bundle's 2.3.0 numerically. The update command on the global data runs versionChecking
 * and reports whether a newer version should be offered, showing an alert and storing the check
 * date at most once in 48 hours. haveNewVersion answers without that limit. watchUpdateCheck must
 * run before checkAppUpdate so that results land in `reported` and `alerts`.
 */
#include "ApiFixture.h"

#include "net/QVHostService.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/Bundle.h"
#include "core/DeploymentSettings.h"

#include <gtest/gtest.h>

using Reply = LoopbackServer::Reply;

namespace {

// Helpers that serve a version reply and record what the update command reports and which alerts
// it asks for.
class QVHostServiceTest : public ApiFixture {
protected:
    void serveVersion(const std::string& version)
    {
        // The argument is spliced in as raw JSON, so callers pass a quoted string.
        server->route("GET", "/api/client/lastVersion", Reply::json(R"({"data":{"code":200,"version":)" + version + "}}"));
    }

    // The Command's values, and the alerts it asked for.
    void watchUpdateCheck()
    {
        // The command's work is QVHostService::versionChecking. Each execution's bool is appended
        // to reported, and each requested alert to alerts.
        global->setVersionCheck([] { return QVHostService::versionChecking(); });
        global->checkUpdateCMD()->executionSignals().subscribeNext([this](const rx::Signal<bool>& execution) {
            execution.subscribeNext([this](const bool& newer) { reported.push_back(newer); });
        });
        global->setUpdateAlertPresenter([this](const QVGlobalData::UpdateAlert& alert) { alerts.push_back(alert); });
    }

    bool checkFinished()
    {
        // Waits until the command stops executing, with 600 as the runUntil limit.
        return runUntil([&] { return !global->checkUpdateCMD()->isExecuting(); }, 600);
    }

    std::vector<bool> reported;
    std::vector<QVGlobalData::UpdateAlert> alerts;
};

}

TEST_F(QVHostServiceTest, VersionsCompareNumericallyAndOnlyAStringCounts)
{
    ASSERT_EQ(global->version(), "2.3.0") << "the bundle's version these cases are written against";
    struct Case {
        fnd::Value server;
        bool newer;
    };
    const Case cases[] = {
        { "2.3.1", true }, { "2.10.0", true }, { "3", true }, { "2.3.0.1", true },
        { "2.3.0", false }, { "2.2.9", false }, { "2.3", false }, { "1.99.99", false },
        { 3, false }, { fnd::Value(), false }, { fnd::Value::array({ "9.9" }), false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.server.dump());
        EXPECT_EQ(QVHostService::checkVersion(c.server), c.newer);
    }
}

TEST_F(QVHostServiceTest, TheUpdateCheckReportsANewerVersionAtMostOnceIn48Hours)
{
    watchUpdateCheck();
    serveVersion(R"("2.4.0")");

    global->checkAppUpdate();
    ASSERT_TRUE(checkFinished());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "有新的版本");
    EXPECT_EQ(alerts[0].message, "点击 确认 升级");
    EXPECT_EQ(alerts[0].confirmTitle, "确认");
    EXPECT_EQ(alerts[0].cancelTitle, "取消");
    EXPECT_EQ(alerts[0].confirmURL, DeploymentSettings::storeURL()) << "production opens the store page";
    EXPECT_FALSE(alerts[0].confirmURL.empty());
    auto checkedAt = fnd::UserDefaults::standardUserDefaults().dateForKey(kLastCheckingDateKey);
    ASSERT_TRUE(checkedAt);
    EXPECT_NEAR(checkedAt->timeIntervalSince1970(), fnd::Date::now().timeIntervalSince1970(), 1);

    // Within 48 hours the request is still sent, but nothing is reported.
    clock->setWallTime(checkedAt->timeIntervalSince1970() + 172799);
    global->checkAppUpdate();
    ASSERT_TRUE(checkFinished());
    EXPECT_EQ(reported, (std::vector<bool> { true, false }));
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(fnd::UserDefaults::standardUserDefaults().dateForKey(kLastCheckingDateKey), checkedAt);

    // At exactly 172800 seconds the limit has passed, and the alert appears again.
    clock->setWallTime(checkedAt->timeIntervalSince1970() + 172800);
    global->checkAppUpdate();
    ASSERT_TRUE(checkFinished());
    EXPECT_EQ(reported, (std::vector<bool> { true, false, true }));
    EXPECT_EQ(alerts.size(), 2u);
    drain();
    EXPECT_EQ(server->requestsTo("/api/client/lastVersion").size(), 3u);
    EXPECT_EQ(server->requests().back().query, "kind=ios.store.client");
}

TEST_F(QVHostServiceTest, EqualVersionsAndFutureDatesReportNoAndFailuresStaySilent)
{
    watchUpdateCheck();
    serveVersion(R"("2.3.0")");
    global->checkAppUpdate();
    ASSERT_TRUE(checkFinished());
    EXPECT_EQ(reported, std::vector<bool> { false });
    EXPECT_TRUE(fnd::UserDefaults::standardUserDefaults().dateForKey(kLastCheckingDateKey)) << "an equal version counts as a check";

    // A stored date in the future holds reporting back.
    fnd::UserDefaults::standardUserDefaults().setDate(fnd::Date::now().dateByAddingTimeInterval(3 * 172800), kLastCheckingDateKey);
    serveVersion(R"("9.0.0")");
    global->checkAppUpdate();
    ASSERT_TRUE(checkFinished());
    EXPECT_EQ(reported, (std::vector<bool> { false, false }));

    // A failing check shows nothing and does not sign in.
    signIn("13800000000", "secret");
    // A 401 ends the check with no value and no alert, and it starts no re-login.
    server->route("GET", "/api/client/lastVersion", Reply::json("{}", 401));
    global->checkAppUpdate();
    ASSERT_TRUE(checkFinished());
    EXPECT_EQ(reported.size(), 2u);
    EXPECT_TRUE(alerts.empty());
    drain();
    EXPECT_TRUE(server->requestsTo("/api/auth/token").empty());

    // A failed check does not stop later ones from offering the update.
    fnd::UserDefaults::standardUserDefaults().removeObjectForKey(kLastCheckingDateKey);
    serveVersion(R"("9.0.0")");
    global->checkAppUpdate();
    ASSERT_TRUE(checkFinished());
    EXPECT_EQ(reported, (std::vector<bool> { false, false, true }));
    EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(QVHostServiceTest, ASecondCheckWhileOneRunsIsRefused)
{
    auto gate = server->hold("GET", "/api/client/lastVersion", Reply::json(R"({"data":{"code":200,"version":"3.0"}})"));
    watchUpdateCheck();
    global->checkAppUpdate();
    ASSERT_TRUE(gate->waitForArrival());
    // Sent while the first check is still held, so it is refused: one request and one value in
    // all.
    global->checkAppUpdate();
    gate->release();
    ASSERT_TRUE(checkFinished());
    drain();
    EXPECT_EQ(server->requestsTo("/api/client/lastVersion").size(), 1u);
    EXPECT_EQ(reported, std::vector<bool> { true });
}

TEST_F(QVHostServiceTest, HaveNewVersionIsNotThrottledAndPassesFailuresOn)
{
    // A stamp one minute old would hold back the command, but haveNewVersion reports 2.3.10 as
    // newer both times and leaves the stamp unchanged.
    auto stamp = fnd::Date::now().dateByAddingTimeInterval(-60);
    fnd::UserDefaults::standardUserDefaults().setDate(stamp, kLastCheckingDateKey);
    serveVersion(R"("2.3.10")");
    for (int i = 0; i < 2; ++i) {
        auto r = receive(QVHostService::haveNewVersion());
        ASSERT_TRUE(finish(r));
        EXPECT_EQ(r->values, std::vector<fnd::Value> { true });
    }
    EXPECT_EQ(fnd::UserDefaults::standardUserDefaults().dateForKey(kLastCheckingDateKey), stamp);

    // A server code 500 reaches the subscriber as an error with the server's desc.
    server->route("GET", "/api/client/lastVersion", Reply::json(R"({"data":{"code":500,"desc":"维护中"}})"));
    auto failed = receive(QVHostService::haveNewVersion());
    ASSERT_TRUE(finish(failed));
    ASSERT_TRUE(failed->error);
    EXPECT_EQ(failed->error->localizedDescription(), "维护中");
}
