/*
 * Tests QVGlobalData, the app-wide session state, using SessionFixture's defaults() and
 * keychainItems() helpers. Each QVGlobalData::create() stands for an app start, so whatever one
 * creation sees from another has been kept in user defaults or the keychain. The tests cover the
 * installation id, version keys copied into user defaults, a one-time intro, the base URL and the
 * host watched for reachability, and the user name and store id mirrored in defaults. They also
 * cover the per-user keychain password, sign-out cleanup, push registration, the user agent and
 * the update check.
 */
#include "SessionFixture.h"

#include "core/QVKeyChainManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/web/WebView.h"
#include "core/DeploymentSettings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

class QVGlobalDataTest : public SessionFixture { };

const char* const VendorId = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

}

TEST_F(QVGlobalDataTest, TheInstallationIdIsTheVendorIdentifierElseAUuidKeptAcrossStarts)
{
    struct Case {
        const char* name;
        std::optional<std::string> vendor;
        std::optional<std::string> stored;
        std::optional<std::string> expected; // absent: a new UUID, which is then stored
    };
    const Case cases[] = {
        { "vendor identifier given", VendorId, std::nullopt, VendorId },
        { "vendor identifier wins over a stored id", VendorId, "STORED-ID", VendorId },
        { "empty vendor identifier", "", "STORED-ID", "STORED-ID" },
        { "no vendor identifier, stored id", std::nullopt, "STORED-ID", "STORED-ID" },
        { "nothing at all", std::nullopt, std::nullopt, std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh data folder and reset defaults for each case keep a UUID stored by one case from
        // reaching the next.
        fnd::testing::ScopedDataFolder folder;
        fnd::UserDefaults::resetForTesting();
        kit::Device::current().setIdentifierForVendor(c.vendor);
        if (c.stored)
            defaults().setString(*c.stored, kQVAppUUID);

        auto data = QVGlobalData::create();
        auto stored = defaults().objectForKey(kQVAppUUID).asString();
        if (c.expected) {
            EXPECT_EQ(data->uuid(), *c.expected);
            // When an id is found, kQVAppUUID is not written, so with a vendor id and nothing
            // stored it stays absent.
            EXPECT_EQ(stored, c.stored) << "kQVAppUUID is left as it was";
        } else {
            // A new id is an uppercase version-4 UUID: 4 at the version digit and 8, 9, A or B at
            // the variant digit.
            EXPECT_THAT(data->uuid(), testing::MatchesRegex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"));
            EXPECT_EQ(stored, data->uuid());
            EXPECT_EQ(QVGlobalData::create()->uuid(), data->uuid()) << "the next start keeps it";
        }
    }
    fnd::UserDefaults::resetForTesting();
}

TEST_F(QVGlobalDataTest, StartMirrorsTheVersionKeysAndOffersTheIntroOnTheFirstStartOnly)
{
    auto first = QVGlobalData::create();
    auto& bundle = fnd::Bundle::mainBundle();
    EXPECT_EQ(first->version(), bundle.objectForInfoDictionaryKey("CFBundleShortVersionString").asString());
    EXPECT_EQ(first->bulid(), bundle.objectForInfoDictionaryKey("CFBundleVersion").asString());
    EXPECT_EQ(first->settingRev(), bundle.objectForInfoDictionaryKey("QVSettingRev").asString());
    EXPECT_FALSE(first->version().empty());
    EXPECT_EQ(defaults().stringForKey("Setting_Version"), first->version());
    EXPECT_EQ(defaults().stringForKey("Setting_Build"), first->bulid());
    EXPECT_EQ(defaults().stringForKey("Setting_Rev"), first->settingRev());
    EXPECT_EQ(first->hostEnv(), 2);
    EXPECT_EQ(first->serviceHost(), DeploymentSettings::apiBaseURL());
    EXPECT_FALSE(first->isInitComplete());
    EXPECT_FALSE(first->userName());
    EXPECT_FALSE(first->password());
    EXPECT_TRUE(first->isShowIntro());
    // Offering the intro writes QVIntroVer as 1, so the next start does not offer it again.
    EXPECT_EQ(defaults().objectForKey("QVIntroVer"), fnd::Value(1));
    EXPECT_FALSE(QVGlobalData::create()->isShowIntro()) << "second start";

    struct Case {
        fnd::Value stored;
        bool showIntro;
    };
    // Only a stored number of at least 1 hides the intro. 0, 0.5, -3, the text "1" and null all
    // show it, and every start rewrites the key to 1.
    const Case cases[] = { { 0, true }, { 0.5, true }, { -3, true }, { 1, false }, { 2, false }, { "1", true }, { fnd::Value(), true } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.stored.dump());
        defaults().setObject(c.stored, "QVIntroVer");
        EXPECT_EQ(QVGlobalData::create()->isShowIntro(), c.showIntro);
        EXPECT_EQ(defaults().objectForKey("QVIntroVer"), fnd::Value(1));
    }
}

TEST_F(QVGlobalDataTest, TheBaseURLComesFromTheEnvironmentAndNamesTheWatchedHost)
{
    fnd::testing::ScopedEnvironment override("CRATEMILL_API_BASE_URL", "https://127.0.0.1:8443/v2/");
    auto data = QVGlobalData::create();
    EXPECT_EQ(data->serviceHost(), "https://127.0.0.1:8443/v2/");
    ASSERT_TRUE(data->reachability());
    // The watched host is only the host part of the base URL, with no scheme, port or path.
    EXPECT_EQ(data->reachability()->host(), "127.0.0.1");
    EXPECT_TRUE(data->reachability()->isMonitoring());
}

TEST_F(QVGlobalDataTest, ReachabilityChangesArePostedLaterOnTheMainLoop)
{
    NotificationNames posted;
    auto data = QVGlobalData::create();
    auto reachabilityNames = [&] {
        std::vector<std::string> names;
        for (auto& name : posted.names) {
            if (name == kNetworkReachable || name == kNetworkNotReachable)
                names.push_back(name);
        }
        return names;
    };
    // Even the first status is posted only once the main loop runs.
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(reachabilityNames(), std::vector<std::string> { kNetworkReachable });

    net::Reachability::setForcedStatus(net::Reachability::Status::NotReachable);
    EXPECT_EQ(reachabilityNames().size(), 1u) << "not posted from inside the monitor's callback";
    dispatch::RunLoop::main().runUntilIdle();
    net::Reachability::setForcedStatus(net::Reachability::Status::ReachableViaWWAN);
    dispatch::RunLoop::main().runUntilIdle();
    net::Reachability::setForcedStatus(net::Reachability::Status::Unknown);
    dispatch::RunLoop::main().runUntilIdle();
    // Unknown posts nothing, so the list ends with the reachable notice from WWAN.
    EXPECT_EQ(reachabilityNames(), (std::vector<std::string> { kNetworkReachable, kNetworkNotReachable, kNetworkReachable }));
}

TEST_F(QVGlobalDataTest, UserNameAndStoreIdAreMirroredAndReReadWhileAbsent)
{
    auto data = QVGlobalData::create();
    EXPECT_FALSE(data->userName());
    EXPECT_FALSE(data->userId());
    defaults().setString("13900000000", kUserNameKey);
    defaults().setInteger(1024, kUserIdKey);
    EXPECT_EQ(data->userName(), "13900000000") << "an absent value is looked up again";
    EXPECT_EQ(data->userId(), 1024);

    // The setters write through to user defaults, so a new instance reads these values.
    data->setUserName("13800000000");
    data->setUserId(2048);
    auto restarted = QVGlobalData::create();
    EXPECT_EQ(restarted->userName(), "13800000000");
    EXPECT_EQ(restarted->userId(), 2048);

    data->setUserName(std::nullopt);
    data->setUserId(std::nullopt);
    // Setting a value to nothing removes its key from user defaults.
    EXPECT_TRUE(defaults().objectForKey(kUserNameKey).isNull());
    EXPECT_TRUE(defaults().objectForKey(kUserIdKey).isNull());
    // A store id that is not a number reads as absent.
    defaults().setString("1024", kUserIdKey);
    EXPECT_FALSE(data->userId());
}

TEST_F(QVGlobalDataTest, ThePasswordIsKeptInTheKeychainForTheUserNameOnly)
{
    auto data = QVGlobalData::create();
    data->setPassword(std::string("typed"));
    data->updatePassword(std::string("new-secret"));
    EXPECT_FALSE(data->password()) << "without a user name only the memory value is cleared";
    // No keychain entry is written when there is no user name to store it under.
    EXPECT_EQ(keychainItems(kPasswordKey).count(), 0u);

    data->setUserName("13800000000");
    data->setPassword(std::string("not-yet-accepted"));
    EXPECT_EQ(keychainItems(kPasswordKey).count(), 0u) << "setPassword keeps it in memory only";
    data->updatePassword(std::string("accepted"));
    EXPECT_EQ(data->password(), "accepted");
    EXPECT_EQ(QVKeyChainManager::valueForkey("13800000000", kPasswordKey), "accepted");
    EXPECT_EQ(defaults().dictionaryRepresentation().dump().find("accepted"), std::string::npos) << "never in user defaults";

    auto restarted = QVGlobalData::create();
    EXPECT_EQ(restarted->password(), "accepted") << "read back from the keychain";

    // Clearing the password also deletes it from the keychain for that user name.
    restarted->updatePassword(std::nullopt);
    EXPECT_FALSE(restarted->password());
    EXPECT_FALSE(QVKeyChainManager::valueForkey("13800000000", kPasswordKey));
}

TEST_F(QVGlobalDataTest, CleanUserInfoLeavesOnlyTheLastUserNameAndUnregistersPushes)
{
    // One round is signed in. The other has only a typed password and no user name.
    for (bool signedIn : { true, false }) {
        SCOPED_TRACE(signedIn ? "signed in" : "no user name");
        // Each round starts from empty defaults, keychain and push log, so the first round cannot
        // affect the second.
        fnd::testing::ScopedDataFolder folder;
        fnd::UserDefaults::resetForTesting();
        fnd::Keychain::resetForTesting();
        kit::PushClient::shared().resetForTesting();

        auto data = QVGlobalData::create();
        if (signedIn) {
            data->setUserName("13800000000");
            data->updatePassword(std::string("secret"));
            data->setUserId(1024);
        } else {
            data->setPassword(std::string("typed"));
        }
        data->setIsInitComplete(true);
        std::vector<bool> seen;
        auto subscription = data->isInitCompleteSignal().subscribeNext([&](const bool& v) { seen.push_back(v); });

        data->cleanUserInfo();
        // Only the signed-in round leaves a last user name behind.
        EXPECT_EQ(defaults().stringForKey(kLastUserNameKey), signedIn ? std::optional<std::string>("13800000000") : std::nullopt);
        EXPECT_FALSE(data->userName());
        EXPECT_FALSE(data->userId());
        EXPECT_FALSE(data->password());
        EXPECT_EQ(keychainItems(kPasswordKey).count(), 0u);
        // true is the value at subscription time, and false comes from cleanUserInfo.
        EXPECT_EQ(seen, (std::vector<bool> { true, false }));
        // The device is unregistered in both rounds, whether or not a user was signed in.
        EXPECT_EQ(kit::PushClient::shared().log(), std::vector<std::string> { "unregisterDevice" });
        subscription->dispose();
    }
    fnd::UserDefaults::resetForTesting();
    fnd::Keychain::resetForTesting();
}

TEST_F(QVGlobalDataTest, InitCompleteObserversHearEveryAssignment)
{
    auto data = QVGlobalData::create();
    std::vector<bool> seen;
    auto subscription = data->isInitCompleteSignal().subscribeNext([&](const bool& v) { seen.push_back(v); });
    data->setIsInitComplete(true);
    data->setIsInitComplete(true);
    data->setIsInitComplete(false);
    // The first false is the value when subscribing. Every assignment is delivered, even one that
    // repeats the value.
    EXPECT_EQ(seen, (std::vector<bool> { false, true, true, false }));
    subscription->dispose();
}

TEST_F(QVGlobalDataTest, PushRegistrationWaitsForTheClientAndSkipsAnUnregisteredOne)
{
    auto data = QVGlobalData::create();
    auto& notifications = kit::RemoteNotifications::shared();

    kit::PushClient::shared().setRegistrationState(kit::PushClient::RegistrationState::Unregistered);
    data->registerPushInfo(std::string("13800000000"));
    dispatch::RunLoop::main().runUntilIdle();
    // An unregistered client makes registration skip the notification calls entirely.
    EXPECT_TRUE(notifications.log().empty());

    kit::PushClient::shared().setRegistrationState(kit::PushClient::RegistrationState::Registered);
    data->registerPushInfo(std::nullopt);
    EXPECT_TRUE(notifications.log().empty()) << "registration waits for the client's completion";
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(notifications.log(), (std::vector<std::string> { "registerUserNotificationSettings 7", "registerForRemoteNotifications" }));

    kit::UserNotificationAction accept { "ACCEPT_IDENTIFIER", "Accept", kit::UserNotificationAction::ActivationMode::Foreground, false, false };
    kit::UserNotificationSettings expected { 7, { { "INVITE_CATEGORY", { accept }, { accept } } } };
    EXPECT_EQ(notifications.currentUserNotificationSettings(), expected);
    EXPECT_EQ(kit::PushClient::shared().log(), (std::vector<std::string> { "prepareForReRegistration", "prepareForReRegistration" }));
}

TEST_F(QVGlobalDataTest, TheUserAgentIsTheWebViews)
{
    auto data = QVGlobalData::create();
    EXPECT_EQ(data->userAgent(), web::WebView::standardUserAgent());
    EXPECT_THAT(data->userAgent(), testing::HasSubstr("AppleWebKit/"));
}

TEST_F(QVGlobalDataTest, TheUpdateCheckAsksTheInstalledVersionCheckAndAlertsOnYes)
{
    auto data = QVGlobalData::create();
    std::vector<QVGlobalData::UpdateAlert> alerts;
    data->setUpdateAlertPresenter([&](const QVGlobalData::UpdateAlert& alert) { alerts.push_back(alert); });
    std::vector<bool> reported;
    // executionSignals gives one inner signal for each run, and the inner subscription records
    // what that run reported.
    data->checkUpdateCMD()->executionSignals().subscribeNext([&](const rx::Signal<bool>& execution) {
        execution.subscribeNext([&](const bool& newer) { reported.push_back(newer); });
    });

    // Until start-up installs a check, running it answers nothing and shows nothing.
    data->checkAppUpdate();
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(alerts.empty());
    // Without a check installed, the command ends at once and is not left running.
    EXPECT_FALSE(data->checkUpdateCMD()->isExecuting());

    int asked = 0;
    bool answer = false;
    data->setVersionCheck([&] {
        ++asked;
        // just(answer) reads answer each time the check runs, so changing answer below changes the
        // next result.
        return rx::Signal<bool>::just(answer);
    });
    data->checkAppUpdate();
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(reported, std::vector<bool> { false });
    // A false answer is reported but shows no alert.
    EXPECT_TRUE(alerts.empty());

    answer = true;
    data->checkAppUpdate();
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(reported, (std::vector<bool> { false, true }));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "有新的版本");
    // The alert's confirm action leads to the store URL setting.
    EXPECT_EQ(alerts[0].confirmURL, DeploymentSettings::storeURL());
}
