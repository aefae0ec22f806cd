/*
 * Checks how DeploymentSettings resolves each deployment setting. A non-empty environment variable
 * wins. Otherwise the value from the loaded info dictionary is used, and a key missing from that
 * dictionary gives an empty string. Each test sets variables through ScopedEnvironment, which
 * restores them when its scope ends, so no state carries from one case to the next.
 * CRATEMILL_RESOURCES is either cleared or pointed at a scratch folder, and this picks which info
 * dictionary the settings read.
 */
#include "core/DeploymentSettings.h"

#include "platform/foundation/Bundle.h"
#include "tests/platform/foundation/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using fnd::testing::ScopedDataFolder;
using fnd::testing::ScopedEnvironment;

TEST(DeploymentSettingsTest, EachSettingIsTheBundlesValueUnlessItsVariableOverridesIt)
{
    // Clearing the resources variable makes the settings read the main bundle's own info
    // dictionary, the same one the shipped-value check compares against.
    ScopedEnvironment resources("CRATEMILL_RESOURCES", std::nullopt);
    struct Case {
        const char* variable;
        const char* key;
        // A plain function pointer, so each listed accessor must be a static member that takes no
        // arguments.
        std::string (*getter)();
    };
    const Case cases[] = {
        { "CRATEMILL_API_BASE_URL", QVAPIBaseURLKey, &DeploymentSettings::apiBaseURL },
        { "CRATEMILL_PUSH_APP_ID", QVPushAppIDKey, &DeploymentSettings::pushAppID },
        { "CRATEMILL_PUSH_APP_KEY", QVPushAppKeyKey, &DeploymentSettings::pushAppKey },
        { "CRATEMILL_STORE_URL", QVAppStoreURLKey, &DeploymentSettings::storeURL },
        { "CRATEMILL_BETA_URL", QVBetaURLKey, &DeploymentSettings::betaURL },
        { "CRATEMILL_WEB_ALLOWED_HOSTS", QVWebAllowedHostsKey, &DeploymentSettings::webAllowedHosts },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.variable);
        EXPECT_EQ(DeploymentSettings::environmentVariableForKey(c.key), c.variable);
        std::string shipped;
        {
            // With the variable unset, the getter must give the shipped, non-empty value. That
            // value is saved so the empty-variable block can compare against it.
            ScopedEnvironment unset(c.variable, std::nullopt);
            shipped = c.getter();
            EXPECT_FALSE(shipped.empty());
            EXPECT_EQ(fnd::Value(shipped), fnd::Bundle::mainBundle().objectForInfoDictionaryKey(c.key));
            EXPECT_EQ(DeploymentSettings::valueForKey(c.key), shipped);
        }
        {
            // Any non-empty text overrides the bundle, whatever the setting's kind. The same URL
            // serves even for the allowed-hosts and push-key settings.
            ScopedEnvironment set(c.variable, "http://127.0.0.1:8080/");
            EXPECT_EQ(c.getter(), "http://127.0.0.1:8080/");
            EXPECT_EQ(DeploymentSettings::valueForKey(c.key), "http://127.0.0.1:8080/");
        }
        {
            ScopedEnvironment empty(c.variable, "");
            EXPECT_EQ(c.getter(), shipped) << "an empty variable counts as unset";
        }
    }
    // A key outside the table gets neither a value nor a variable name, even though the bundle
    // holds it.
    EXPECT_EQ(DeploymentSettings::valueForKey("CFBundleVersion"), "") << "only deployment settings";
    EXPECT_EQ(DeploymentSettings::environmentVariableForKey("CFBundleVersion"), "");
}

TEST(DeploymentSettingsTest, MissingSettingsAreEmpty)
{
    ScopedDataFolder scratch;
    std::filesystem::create_directories(scratch.path() + "/res");
    // The private info dictionary holds only the API base URL, so the store URL has no entry at
    // all.
    std::ofstream(scratch.path() + "/res/Info.json") << R"({"QVAPIBaseURL": "https://a.example/"})";
    // Pointing the resources variable at the scratch res folder makes the settings read that
    // Info.json instead of the bundle's.
    ScopedEnvironment resources("CRATEMILL_RESOURCES", scratch.path() + "/res");
    ScopedEnvironment api("CRATEMILL_API_BASE_URL", std::nullopt);
    ScopedEnvironment store("CRATEMILL_STORE_URL", std::nullopt);
    EXPECT_EQ(DeploymentSettings::apiBaseURL(), "https://a.example/");
    EXPECT_EQ(DeploymentSettings::storeURL(), "");
}

TEST(DeploymentSettingsTest, TheExtraAuthoritiesComeOnlyFromTheirVariable)
{
    ScopedEnvironment resources("CRATEMILL_RESOURCES", std::nullopt);
    EXPECT_EQ(DeploymentSettings::environmentVariableForKey(QVCertificateAuthorityFileKey), "CRATEMILL_CA_FILE");
    {
        ScopedEnvironment unset("CRATEMILL_CA_FILE", std::nullopt);
        EXPECT_EQ(DeploymentSettings::certificateAuthorityFile(), "") << "the shipped settings trust no authority of their own";
    }
    // Set outside any inner block, so it stays in force until the test ends.
    ScopedEnvironment set("CRATEMILL_CA_FILE", "/srv/store/authority.pem");
    EXPECT_EQ(DeploymentSettings::certificateAuthorityFile(), "/srv/store/authority.pem");
}
