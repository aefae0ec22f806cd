#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// Info.json keys of the deployment settings, and the environment variables that override them
// (an empty variable counts as unset).
inline constexpr const char* QVAPIBaseURLKey = "QVAPIBaseURL";   // CRATEMILL_API_BASE_URL
inline constexpr const char* QVPushAppIDKey = "QVPushAppID";     // CRATEMILL_PUSH_APP_ID
inline constexpr const char* QVPushAppKeyKey = "QVPushAppKey";   // CRATEMILL_PUSH_APP_KEY
inline constexpr const char* QVAppStoreURLKey = "QVAppStoreURL"; // CRATEMILL_STORE_URL
inline constexpr const char* QVBetaURLKey = "QVBetaURL";         // CRATEMILL_BETA_URL

// The application's resources folder and its information dictionary (resources/Info.json:
// version, build, revision and deployment settings).
//
// The folder is $CRATEMILL_RESOURCES when set, else the source tree's resources folder, else a
// "resources" folder next to the executable; it is looked up on every call. Thread-safe.
class Bundle {
public:
    static Bundle& mainBundle();

    std::string resourcePath() const;

    // Info.json's dictionary with the environment overrides applied; an empty dictionary when the
    // file is missing or damaged.
    Value infoDictionary() const;
    Value objectForInfoDictionaryKey(std::string_view key) const;

    // The full path of "<name>.<type>" (or of name alone when type is empty) in the resources
    // folder or the given folder inside it; absent when nothing is there. Names that would leave
    // the resources folder (absolute, or with a ".." part) find nothing.
    std::optional<std::string> pathForResource(std::string_view name, std::string_view type,
        std::string_view directory = {}) const;

    // Deployment settings: "" when neither Info.json nor the environment gives one.
    std::string apiBaseURL() const;
    std::string pushAppID() const;
    std::string pushAppKey() const;
    std::string storeURL() const;
    std::string betaURL() const;

    Bundle();
    ~Bundle();
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}
