/*
 * Keeps generic-password items in one JSON store file, mirrored by an in-memory list behind a
 * single mutex. Each public call first turns its dictionaries into a Request with parse, outside
 * the lock. It then takes the lock and calls ensureLoaded, which rereads the file while an earlier
 * read failed. Changes are made on a copy of the list and go through commit, which writes
 * storedForm of the copy before making it current, so memory never runs ahead of the file.
 * itemsFrom is the reverse of storedForm, and attributesOf and resultFor shape what queries
 * return.
 */
#include "platform/foundation/Keychain.h"

#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/StoreFile.h"
#include "platform/foundation/StringUtils.h"

#include <mutex>
#include <optional>
#include <vector>

namespace fnd {

namespace {

struct Item {
    std::string service;
    std::string account;
    std::optional<std::string> label;
    std::optional<Bytes> data;
    Date created;
    Date modified;
};

enum class Use { Add, Search, Change };

// What one dictionary asked for: fields stay empty for keys it did not name and the flags default
// to false, so limitAll false means the first match only.
struct Request {
    std::optional<std::string> service;
    std::optional<std::string> account;
    std::optional<std::string> label;
    std::optional<Bytes> data;
    bool returnData { false };
    bool returnAttributes { false };
    bool limitAll { false };

    // An unset service, account or label matches anything, but a set label only matches items that
    // have one: a query with labl "x" skips an item with no label.
    bool matches(const Item& item) const
    {
        return (!service || *service == item.service) && (!account || *account == item.account)
            && (!label || (item.label && *label == *item.label));
    }
};

// Reads a query or attribute dictionary; errSecParam for anything this keychain does not know.
OSStatus parse(const Value& dict, Use use, Request& out)
{
    if (!dict.isDictionary())
        return errSecParam;
    // Add and Search dictionaries must name the class, while a Change dictionary must not.
    bool hasClass = false;
    for (auto& [key, v] : dict.members()) {
        // Names are kept as they are given, so they must be text the file can hold unchanged.
        auto text = [&](std::optional<std::string>& field) {
            // asString gives nothing for a value that is not a string, so that case fails as well.
            field = v.asString();
            return field.has_value() && isValidUtf8(*field);
        };
        bool ok = true;
        if (key == kSecClass) {
            ok = use != Use::Change && v.asString() == kSecClassGenericPassword;
            hasClass = true;
        } else if (key == kSecAttrService) {
            ok = text(out.service);
        } else if (key == kSecAttrAccount) {
            ok = text(out.account);
        } else if (key == kSecAttrLabel) {
            ok = text(out.label);
        } else if (key == kSecValueData) {
            // Data may be stored or changed but never used to match, so a search that names v_Data
            // is errSecParam.
            ok = use != Use::Search && v.isData();
            if (ok)
                out.data = *v.asData();
        } else if (key == kSecReturnData || key == kSecReturnAttributes) {
            // The return flags must be numbers and are read through boolValue; they are accepted
            // but unused in Add dictionaries and rejected in Change ones.
            ok = use != Use::Change && v.isNumber();
            (key == kSecReturnData ? out.returnData : out.returnAttributes) = v.boolValue();
        } else if (key == kSecMatchLimit) {
            auto limit = v.asString();
            // Only searches may set a limit, and only to one of the two known values.
            ok = use == Use::Search && (limit == kSecMatchLimitOne || limit == kSecMatchLimitAll);
            out.limitAll = limit == kSecMatchLimitAll;
        } else {
            ok = false;
        }
        if (!ok)
            return errSecParam;
    }
    // A change dictionary carries no class, so it fails only when empty: {} is errSecParam.
    if (use == Use::Change)
        return dict.count() == 0 ? errSecParam : errSecSuccess;
    return hasClass ? errSecSuccess : errSecParam;
}

Value attributesOf(const Item& item)
{
    Value a;
    a.set(kSecClass, kSecClassGenericPassword);
    a.set(kSecAttrService, item.service);
    a.set(kSecAttrAccount, item.account);
    if (item.label)
        a.set(kSecAttrLabel, *item.label);
    a.set(kSecAttrCreationDate, item.created);
    a.set(kSecAttrModificationDate, item.modified);
    return a;
}

Value resultFor(const Item& item, const Request& r)
{
    // resultFor is reached only when some return flag is set, so without attributes returnData is
    // the one asked for, and the result is the bare data, or absent when the item holds none.
    if (!r.returnAttributes)
        return item.data ? Value(*item.data) : Value();
    Value a = attributesOf(item);
    if (r.returnData && item.data)
        a.set(kSecValueData, *item.data);
    return a;
}

Value storedForm(const std::vector<Item>& items)
{
    Value list = Value::array();
    for (auto& item : items) {
        Value a = attributesOf(item);
        // The class is the same for every item, so it is left out of the file and put back by
        // attributesOf.
        a.remove(kSecClass);
        if (item.data)
            a.set(kSecValueData, *item.data);
        list.append(std::move(a));
    }
    return Value::dictionary({ { "version", 1 }, { "items", std::move(list) } });
}

std::optional<std::vector<Item>> itemsFrom(const Value& stored)
{
    if (!stored["items"].isArray())
        return std::nullopt;
    std::vector<Item> items;
    for (auto& e : stored["items"].items()) {
        auto service = e[kSecAttrService].asString();
        auto account = e[kSecAttrAccount].asString();
        // One entry without a service or account rejects the whole file, which load then sets
        // aside.
        if (!service || !account)
            return std::nullopt;
        // Missing dates fall back to a default Date instead of failing the entry; a missing label
        // or data stays absent.
        Item item { *service, *account, e[kSecAttrLabel].asString(), std::nullopt,
            e[kSecAttrCreationDate].asDate().value_or(Date()), e[kSecAttrModificationDate].asDate().value_or(Date()) };
        if (auto data = e[kSecValueData].asData())
            item.data = *data;
        items.push_back(std::move(item));
    }
    return items;
}

}

// Everything a Keychain shares between threads; after construction every member is used only with
// mutex held.
struct Keychain::State {
    std::mutex mutex;
    std::string path;
    std::vector<Item> items;
    // False while the file could not be read: every call fails with errSecIO, nothing is written
    // over the file, and the next call tries to read it again.
    bool loaded { false };

    void load()
    {
        // Cleared first so that a failed or empty read never leaves items from an earlier load
        // behind.
        items.clear();
        std::string text;
        auto result = StoreFile::read(path, text);
        // Only Failed keeps loaded false; a result other than Read or Failed counts as loaded with
        // an empty list.
        loaded = result != StoreFile::ReadResult::Failed;
        if (result != StoreFile::ReadResult::Read)
            return;
        if (auto stored = StoreFile::decode(text)) {
            if (auto decoded = itemsFrom(*stored)) {
                items = std::move(*decoded);
                return;
            }
        }
        // Read whole but damaged: keep the bytes for a later look and start afresh.
        StoreFile::setAside(path);
    }

    bool ensureLoaded()
    {
        // A load that succeeded stays done; only a failed one is tried again, at most once per
        // call.
        if (!loaded)
            load();
        return loaded;
    }

    // Makes the new item list current only once it is on disk.
    OSStatus commit(std::vector<Item> next)
    {
        // storedForm includes the data of every item, so the whole list is rewritten even for a
        // one-item change.
        auto text = StoreFile::encode(storedForm(next));
        // On a failed encode or write the current list is untouched, so the call reports errSecIO
        // and memory still matches the file.
        if (!text || !StoreFile::writeAtomically(path, *text, 0600))
            return errSecIO;
        items = std::move(next);
        return errSecSuccess;
    }

    bool hasItem(const std::string& service, const std::string& account, const Item* except = nullptr) const
    {
        for (auto& item : items) {
            // except is compared by address, so it must point into items itself to be skipped.
            if (&item != except && item.service == service && item.account == account)
                return true;
        }
        return false;
    }
};

Keychain::Keychain(std::string filePath)
    : m_state(std::make_unique<State>())
{
    m_state->path = std::move(filePath);
    // A failed read here is not fatal: loaded stays false and the first call tries again.
    m_state->load();
}

Keychain::~Keychain() = default;

std::string Keychain::defaultFilePath()
{
    return DataDirectory::subdirectory("Keychain") + "/items.json";
}

Keychain& Keychain::defaultKeychain()
{
    // Allocated once and never freed, so it is not torn down at exit.
    static Keychain* shared = new Keychain(defaultFilePath());
    return *shared;
}

void Keychain::resetForTesting()
{
    auto& shared = defaultKeychain();
    // The path is worked out again so that a data folder changed since start is used; the load
    // then replaces every item in memory.
    std::string path = defaultFilePath();
    std::lock_guard lock(shared.m_state->mutex);
    shared.m_state->path = std::move(path);
    shared.m_state->load();
}

void Keychain::reload()
{
    std::lock_guard lock(m_state->mutex);
    m_state->load();
}

OSStatus Keychain::addItem(const Value& attributes)
{
    Request r;
    // Parsing happens before the lock, so a bad dictionary fails with errSecParam without waiting
    // or touching the file.
    if (OSStatus status = parse(attributes, Use::Add, r))
        return status;
    std::lock_guard lock(m_state->mutex);
    if (!m_state->ensureLoaded())
        return errSecIO;
    // A missing service or account becomes the empty string, which still counts toward uniqueness:
    // a second add that names neither is errSecDuplicateItem.
    Item item { r.service.value_or(""), r.account.value_or(""), r.label, r.data, Date::now(), Date::now() };
    if (m_state->hasItem(item.service, item.account))
        return errSecDuplicateItem;
    // Built on a copy so that a failed commit leaves the current items unchanged.
    auto next = m_state->items;
    next.push_back(std::move(item));
    return m_state->commit(std::move(next));
}

OSStatus Keychain::updateItems(const Value& query, const Value& attributesToUpdate)
{
    Request match;
    Request change;
    if (OSStatus status = parse(query, Use::Search, match))
        return status;
    if (OSStatus status = parse(attributesToUpdate, Use::Change, change))
        return status;
    std::lock_guard lock(m_state->mutex);
    if (!m_state->ensureLoaded())
        return errSecIO;
    auto next = m_state->items;
    bool found = false;
    // Every matching item gets the same changes and a fresh modification date, while its creation
    // date stays as it was.
    for (auto& item : next) {
        if (!match.matches(item))
            continue;
        found = true;
        if (change.service)
            item.service = *change.service;
        if (change.account)
            item.account = *change.account;
        if (change.label)
            item.label = change.label;
        if (change.data)
            item.data = change.data;
        item.modified = Date::now();
    }
    if (!found)
        return errSecItemNotFound;
    // Checks the whole new list, not just the changed items. A query on service s matching (s, a1)
    // and (s, a2) with account changed to "a" yields two (s, a) items and errSecDuplicateItem,
    // with nothing written.
    for (auto& item : next) {
        for (auto& other : next) {
            if (&item != &other && item.service == other.service && item.account == other.account)
                return errSecDuplicateItem;
        }
    }
    return m_state->commit(std::move(next));
}

OSStatus Keychain::deleteItems(const Value& query)
{
    Request match;
    if (OSStatus status = parse(query, Use::Search, match))
        return status;
    std::lock_guard lock(m_state->mutex);
    if (!m_state->ensureLoaded())
        return errSecIO;
    auto next = m_state->items;
    // std::erase_if returns how many items it removed, which tells an empty match apart.
    auto removed = std::erase_if(next, [&](const Item& item) { return match.matches(item); });
    if (removed == 0)
        return errSecItemNotFound;
    return m_state->commit(std::move(next));
}

OSStatus Keychain::copyMatching(const Value& query, Value* result)
{
    // Cleared first so that every failure leaves result absent.
    if (result)
        *result = Value();
    Request match;
    if (OSStatus status = parse(query, Use::Search, match))
        return status;
    std::lock_guard lock(m_state->mutex);
    if (!m_state->ensureLoaded())
        return errSecIO;
    // Without return keys the search still reports found or not found but fills no result.
    bool wantsResult = match.returnData || match.returnAttributes;
    bool found = false;
    Value all = Value::array();
    for (auto& item : m_state->items) {
        if (!match.matches(item))
            continue;
        found = true;
        // With the default limit the first match in list order wins, and the list keeps the order
        // in which items were added.
        if (!match.limitAll) {
            if (result && wantsResult)
                *result = resultFor(item, match);
            return errSecSuccess;
        }
        if (wantsResult)
            all.append(resultFor(item, match));
    }
    if (!found)
        return errSecItemNotFound;
    // With kSecMatchLimitAll the result is an array of every match, in list order.
    if (result && wantsResult)
        *result = std::move(all);
    return errSecSuccess;
}

}
