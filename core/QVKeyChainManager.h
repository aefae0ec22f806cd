#pragma once

#include "platform/foundation/Error.h"

#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* kSAKeyChainErrorDomain = "kSAKeyChainErrorDomain";

// Strings kept as generic passwords in the keychain, one item per key (the account) and service.
// Errors are in kSAKeyChainErrorDomain: -2000 a missing (empty) argument, -1999 an item whose
// data cannot be read, anything else the keychain's own status. Each call clears *error on entry
// once its arguments have passed the checks. Stateless.
class QVKeyChainManager {
public:
    static constexpr std::int64_t MissingArgumentError = -2000;
    static constexpr std::int64_t UnreadableItemError = -1999;

    // The stored string; absent (without an error) when there is no such item.
    static std::optional<std::string> valueForkey(std::string_view key, std::string_view service,
        std::optional<fnd::Error>* error = nullptr);

    // Adds the item, or replaces its data when updateExisting is true. Saving the value that is
    // already stored, or any value over an existing one without updateExisting, succeeds without
    // writing.
    static bool saveValue(std::string_view value, std::string_view key, std::string_view service, bool updateExisting,
        std::optional<fnd::Error>* error = nullptr);

    // Removes the item; a missing item is an error (the keychain's item-not-found status).
    static bool deleteValueByKey(std::string_view key, std::string_view service, std::optional<fnd::Error>* error = nullptr);

    QVKeyChainManager() = delete;
};
