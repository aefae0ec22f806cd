#pragma once

#include <string>
#include <string_view>

// Info.json keys of the deployment settings, and the environment variables that override them
// (an empty variable counts as unset).
inline constexpr const char* QVAPIBaseURLKey = "QVAPIBaseURL";   // CRATEMILL_API_BASE_URL
inline constexpr const char* QVPushAppIDKey = "QVPushAppID";     // CRATEMILL_PUSH_APP_ID
inline constexpr const char* QVPushAppKeyKey = "QVPushAppKey";   // CRATEMILL_PUSH_APP_KEY
inline constexpr const char* QVAppStoreURLKey = "QVAppStoreURL"; // CRATEMILL_STORE_URL
inline constexpr const char* QVBetaURLKey = "QVBetaURL";         // CRATEMILL_BETA_URL
// The hosts whose web pages open inside the application, separated by commas; "*.example.net"
// stands for the subdomains of example.net.
inline constexpr const char* QVWebAllowedHostsKey = "QVWebAllowedHosts"; // CRATEMILL_WEB_ALLOWED_HOSTS
// A file of certificate authorities (PEM) trusted in addition to the system's, for a store API
// server whose certificate a private authority signed (the demo store's, for one).
inline constexpr const char* QVCertificateAuthorityFileKey = "QVCertificateAuthorityFile"; // CRATEMILL_CA_FILE

// Where this installation of the application talks to: the store API server, the push
// service's application id and key, the store page and the beta-distribution page, the hosts
// whose web pages open inside the application, and the extra authorities it trusts. Each value
// is the main bundle's information dictionary entry, overridden by its environment variable;
// "" when neither gives one. Read afresh on every call. Thread-safe.
class DeploymentSettings {
public:
    static std::string apiBaseURL();
    static std::string pushAppID();
    static std::string pushAppKey();
    static std::string storeURL();
    static std::string betaURL();
    static std::string webAllowedHosts();
    static std::string certificateAuthorityFile();

    // The setting of one of the keys above; "" for any other key.
    static std::string valueForKey(std::string_view key);
    // The variable that overrides a key ("CRATEMILL_API_BASE_URL"); "" for any other key.
    static std::string_view environmentVariableForKey(std::string_view key);

    DeploymentSettings() = delete;
};
