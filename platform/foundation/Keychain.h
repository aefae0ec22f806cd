#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>

namespace fnd {

using OSStatus = std::int32_t;

inline constexpr OSStatus errSecSuccess = 0;
inline constexpr OSStatus errSecParam = -50;
inline constexpr OSStatus errSecIO = -36;
inline constexpr OSStatus errSecDuplicateItem = -25299;
inline constexpr OSStatus errSecItemNotFound = -25300;

// Keys and values of keychain queries and attribute dictionaries.
inline constexpr const char* kSecClass = "class";
inline constexpr const char* kSecClassGenericPassword = "genp";
inline constexpr const char* kSecAttrService = "svce";      // string
inline constexpr const char* kSecAttrAccount = "acct";      // string
inline constexpr const char* kSecAttrLabel = "labl";        // string
inline constexpr const char* kSecAttrCreationDate = "cdat"; // date, in returned attributes only
inline constexpr const char* kSecAttrModificationDate = "mdat";
inline constexpr const char* kSecValueData = "v_Data";         // data
inline constexpr const char* kSecReturnData = "r_Data";        // boolean
inline constexpr const char* kSecReturnAttributes = "r_Attributes";
inline constexpr const char* kSecMatchLimit = "m_Limit"; // kSecMatchLimitOne (default) or kSecMatchLimitAll
inline constexpr const char* kSecMatchLimitOne = "m_LimitOne";
inline constexpr const char* kSecMatchLimitAll = "m_LimitAll";

// Generic-password items (service, account, label, data). An item is identified by its service
// and account; a query matches the items whose given attributes (service, account, label) all
// equal the query's, absent ones matching anything. Queries are Value dictionaries with the keys
// above and must name kSecClassGenericPassword; an unknown key or a value of the wrong type gives
// errSecParam.
//
// Items live in <data folder>/Keychain/items.json (folder 0700, file 0600, written atomically),
// never in user defaults, and are never printed. A file that was read whole but is damaged is set
// aside and the keychain starts empty. A file that cannot be read (out of descriptors, an I/O
// error) is left as it is and every call answers errSecIO until a later call reads it. Service,
// account and label must be valid UTF-8 (errSecParam otherwise). Thread-safe.
class Keychain {
public:
    static Keychain& defaultKeychain();
    // Reloads the shared keychain from the file under the current data folder.
    static void resetForTesting();
    static std::string defaultFilePath();

    explicit Keychain(std::string filePath);
    ~Keychain();
    Keychain(const Keychain&) = delete;
    Keychain& operator=(const Keychain&) = delete;

    // Adds an item: class, service, account, label and data from the dictionary. Return keys are
    // accepted and ignored. errSecDuplicateItem when an item with the same service and account exists.
    OSStatus addItem(const Value& attributes);
    // Changes service, account, label and/or data of every matching item. errSecItemNotFound when
    // nothing matches; errSecDuplicateItem when the change would make two items with the same
    // service and account; errSecParam for an empty change or one that names class/return/limit keys.
    OSStatus updateItems(const Value& query, const Value& attributesToUpdate);
    // Deletes every matching item (return keys in the query are accepted and ignored).
    OSStatus deleteItems(const Value& query);
    // Finds the first (kSecMatchLimitOne) or every (kSecMatchLimitAll, an array) matching item.
    // With kSecReturnData only, each result is the item's data (absent when it has none); with
    // kSecReturnAttributes, a dictionary of its attributes (class, svce, acct, labl, cdat, mdat)
    // that also holds v_Data when data was asked for too; with neither, result stays absent.
    OSStatus copyMatching(const Value& query, Value* result = nullptr);

    // Forgets the items in memory and reads the file again.
    void reload();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}
