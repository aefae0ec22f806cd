/*
 * Maps each deployment-setting key to the environment variable that overrides it, and resolves a
 * setting as that variable's value when it is set and non-empty, else the main bundle's
 * information-dictionary entry. Each named getter passes one key to valueForKey, which finds the
 * variable by a linear scan of the seven-entry table.
 */
#include "core/DeploymentSettings.h"

#include "platform/foundation/Bundle.h"

#include <array>
#include <cstdlib>

namespace {

struct Setting {
    std::string_view key;
    std::string_view variable;
};

// Keys compare as string_views by content, so any string with the same characters matches.
constexpr std::array<Setting, 7> settings { {
    { QVAPIBaseURLKey, "CRATEMILL_API_BASE_URL" },
    { QVPushAppIDKey, "CRATEMILL_PUSH_APP_ID" },
    { QVPushAppKeyKey, "CRATEMILL_PUSH_APP_KEY" },
    { QVAppStoreURLKey, "CRATEMILL_STORE_URL" },
    { QVBetaURLKey, "CRATEMILL_BETA_URL" },
    { QVWebAllowedHostsKey, "CRATEMILL_WEB_ALLOWED_HOSTS" },
    { QVCertificateAuthorityFileKey, "CRATEMILL_CA_FILE" },
} };

}

std::string_view DeploymentSettings::environmentVariableForKey(std::string_view key)
{
    for (auto& setting : settings) {
        if (setting.key == key)
            return setting.variable;
    }
    // An empty view for an unknown key; valueForKey then returns "" without reading the bundle.
    return {};
}

std::string DeploymentSettings::valueForKey(std::string_view key)
{
    auto variable = environmentVariableForKey(key);
    if (variable.empty())
        return {};
    // getenv needs a null-terminated name, hence the copy into a std::string; an empty value falls
    // through to the bundle.
    if (const char* value = std::getenv(std::string(variable).c_str()); value && *value)
        return value;
    return fnd::Bundle::mainBundle().objectForInfoDictionaryKey(key).stringValue();
}

std::string DeploymentSettings::apiBaseURL()
{
    return valueForKey(QVAPIBaseURLKey);
}

std::string DeploymentSettings::pushAppID()
{
    return valueForKey(QVPushAppIDKey);
}

std::string DeploymentSettings::pushAppKey()
{
    return valueForKey(QVPushAppKeyKey);
}

std::string DeploymentSettings::storeURL()
{
    return valueForKey(QVAppStoreURLKey);
}

std::string DeploymentSettings::betaURL()
{
    return valueForKey(QVBetaURLKey);
}

std::string DeploymentSettings::webAllowedHosts()
{
    return valueForKey(QVWebAllowedHostsKey);
}

std::string DeploymentSettings::certificateAuthorityFile()
{
    return valueForKey(QVCertificateAuthorityFileKey);
}
