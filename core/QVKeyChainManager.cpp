/*
 * Reads, writes and removes keychain generic-password items addressed by account (key) and
 * service, and reports failures through an optional error slot. saveValue first reads through
 * valueForkey to choose between adding and updating. It deletes an item whose data cannot be read
 * before adding a fresh one. Each public call checks its arguments before touching the keychain
 * and clears *error only after they pass.
 */
#include "core/QVKeyChainManager.h"

#include "platform/foundation/Keychain.h"

namespace {

// Writes nothing when the caller passed no error slot; the code is either one of the class's own
// codes or a keychain status.
void report(std::optional<fnd::Error>* error, std::int64_t code)
{
    if (error)
        *error = fnd::Error(kSAKeyChainErrorDomain, code);
}

// The query that finds one item by class, account and service; callers add the return flag they
// need.
fnd::Value itemQuery(std::string_view key, std::string_view service)
{
    return fnd::Value::dictionary({
        { fnd::kSecClass, fnd::kSecClassGenericPassword },
        { fnd::kSecAttrAccount, std::string(key) },
        { fnd::kSecAttrService, std::string(service) },
    });
}

fnd::Bytes bytesOf(std::string_view text)
{
    return fnd::Bytes(text.begin(), text.end());
}

}

std::optional<std::string> QVKeyChainManager::valueForkey(std::string_view key, std::string_view service,
    std::optional<fnd::Error>* error)
{
    if (key.empty() || service.empty()) {
        report(error, MissingArgumentError);
        return std::nullopt;
    }
    if (error)
        error->reset();

    auto& keychain = fnd::Keychain::defaultKeychain();
    auto attributesQuery = itemQuery(key, service);
    // Attributes are asked for first, so that an absent item (no value, no error) is told apart
    // from an item that exists but whose data cannot be read.
    attributesQuery.set(fnd::kSecReturnAttributes, true);
    fnd::Value attributes;
    auto status = keychain.copyMatching(attributesQuery, &attributes);
    if (status == fnd::errSecItemNotFound)
        return std::nullopt;
    if (status != fnd::errSecSuccess) {
        report(error, status);
        return std::nullopt;
    }

    auto dataQuery = itemQuery(key, service);
    dataQuery.set(fnd::kSecReturnData, true);
    fnd::Value data;
    status = keychain.copyMatching(dataQuery, &data);
    // The attribute query found the item but the data query did not, so it is reported as
    // unreadable rather than absent.
    if (status == fnd::errSecItemNotFound) {
        report(error, UnreadableItemError);
        return std::nullopt;
    }
    if (status != fnd::errSecSuccess) {
        report(error, status);
        return std::nullopt;
    }
    // Data that does not come back as bytes is also reported as unreadable.
    auto* bytes = data.asData();
    if (!bytes) {
        report(error, UnreadableItemError);
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

bool QVKeyChainManager::saveValue(std::string_view value, std::string_view key, std::string_view service,
    bool updateExisting, std::optional<fnd::Error>* error)
{
    if (value.empty() || key.empty() || service.empty()) {
        report(error, MissingArgumentError);
        return false;
    }
    if (error)
        error->reset();

    auto& keychain = fnd::Keychain::defaultKeychain();
    std::optional<fnd::Error> readError;
    // The read decides the path: a value means update, absence means add, and an unreadable item
    // is deleted and then added, with existing left empty.
    auto existing = valueForkey(key, service, &readError);
    if (readError) {
        if (readError->code() != UnreadableItemError) {
            if (error)
                *error = readError;
            return false;
        }
        // An item without readable data is in the way: remove it and add a fresh one.
        if (!deleteValueByKey(key, service, error))
            return false;
    }

    fnd::OSStatus status;
    if (existing) {
        if (*existing == value || !updateExisting)
            return true;
        // Unlike itemQuery, this query also matches on the label, which addItem sets to the
        // service.
        auto query = fnd::Value::dictionary({
            { fnd::kSecClass, fnd::kSecClassGenericPassword },
            { fnd::kSecAttrService, std::string(service) },
            { fnd::kSecAttrLabel, std::string(service) },
            { fnd::kSecAttrAccount, std::string(key) },
        });
        status = keychain.updateItems(query, fnd::Value::dictionary({ { fnd::kSecValueData, bytesOf(value) } }));
    } else {
        status = keychain.addItem(fnd::Value::dictionary({
            { fnd::kSecClass, fnd::kSecClassGenericPassword },
            { fnd::kSecAttrService, std::string(service) },
            { fnd::kSecAttrLabel, std::string(service) },
            { fnd::kSecAttrAccount, std::string(key) },
            { fnd::kSecValueData, bytesOf(value) },
        }));
    }
    if (status != fnd::errSecSuccess) {
        report(error, status);
        return false;
    }
    return true;
}

bool QVKeyChainManager::deleteValueByKey(std::string_view key, std::string_view service, std::optional<fnd::Error>* error)
{
    if (key.empty() || service.empty()) {
        report(error, MissingArgumentError);
        return false;
    }
    if (error)
        error->reset();
    auto query = itemQuery(key, service);
    query.set(fnd::kSecReturnAttributes, true);
    auto status = fnd::Keychain::defaultKeychain().deleteItems(query);
    if (status != fnd::errSecSuccess) {
        report(error, status);
        return false;
    }
    return true;
}
