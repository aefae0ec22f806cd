/*
 * Keeps a dictionary of Values in memory behind a mutex and mirrors it into one file through
 * StoreFile, rewriting the whole file atomically after each change. Reads and writes first make
 * sure the file was loaded; while it cannot be read, reads see no values and writes are refused so
 * the unread file is not replaced, and the next call tries again. A file that was read but does
 * not decode to a dictionary is set aside and the store starts empty. standardUserDefaults gives
 * one shared instance on a fixed path under the data directory.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/StoreFile.h"
#include "platform/foundation/StringUtils.h"

#include <mutex>

namespace fnd {

namespace {

// Rejects what StoreFile::encode would refuse, so such a value is turned down before anything in
// memory changes; every other type passes.
bool storable(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Object:
    case Value::Type::Error:
        return false;
    case Value::Type::String:
        return isValidUtf8(*v.asString());
    case Value::Type::Array:
        for (auto& e : v.items()) {
            if (!storable(e))
                return false;
        }
        return true;
    case Value::Type::Dictionary:
        for (auto& [k, e] : v.members()) {
            if (!isValidUtf8(k) || !storable(e))
                return false;
        }
        return true;
    default:
        return true;
    }
}

}

struct UserDefaults::State {
    mutable std::mutex mutex;
    std::string path;
    Value::Dictionary values;
    bool dirty { false };
    // False while the file could not be read: the settings are unknown, nothing may be written
    // over the file, and the next use tries to read it again.
    bool loaded { false };

    void load()
    {
        // Each load starts from nothing and drops unsaved changes, so reload and resetForTesting
        // lose edits not yet written.
        values.clear();
        dirty = false;
        std::string text;
        auto result = StoreFile::read(path, text);
        // A missing file counts as loaded and empty; only a failed read leaves loaded false.
        loaded = result != StoreFile::ReadResult::Failed;
        if (result != StoreFile::ReadResult::Read)
            return;
        auto decoded = StoreFile::decode(text);
        if (decoded && decoded->isDictionary()) {
            values = decoded->members();
            return;
        }
        // Read whole but damaged: keep the bytes for a later look and start afresh.
        StoreFile::setAside(path);
    }

    bool ensureLoaded()
    {
        if (!loaded)
            load();
        return loaded;
    }

    bool write()
    {
        // dirty stays set while the file holds an older state because encoding or writing failed;
        // synchronize then tries again.
        auto text = StoreFile::encode(Value(values));
        dirty = !(text && StoreFile::writeAtomically(path, *text, 0600));
        return !dirty;
    }

    Value get(std::string_view key)
    {
        std::lock_guard lock(mutex);
        // After a failed load values is empty, so every key reads as null.
        ensureLoaded();
        auto it = values.find(key);
        return it == values.end() ? Value() : it->second;
    }
};

UserDefaults::UserDefaults(std::string filePath)
    : m_state(std::make_unique<State>())
{
    m_state->path = std::move(filePath);
    // Loaded before the object can be shared, so no lock is taken.
    m_state->load();
}

UserDefaults::~UserDefaults() = default;

std::string UserDefaults::standardFilePath()
{
    return DataDirectory::subdirectory("Preferences") + "/defaults.json";
}

UserDefaults& UserDefaults::standardUserDefaults()
{
    // Never destroyed, so that a late caller at exit still finds it.
    static UserDefaults* shared = new UserDefaults(standardFilePath());
    return *shared;
}

void UserDefaults::resetForTesting()
{
    auto& shared = standardUserDefaults();
    std::string path = standardFilePath();
    std::lock_guard lock(shared.m_state->mutex);
    shared.m_state->path = std::move(path);
    // Points the shared instance at the current standard path and rereads it, discarding its
    // in-memory values.
    shared.m_state->load();
}

const std::string& UserDefaults::filePath() const
{
    return m_state->path;
}

Value UserDefaults::objectForKey(std::string_view key) const
{
    return m_state->get(key);
}

bool UserDefaults::setObject(Value value, std::string_view key)
{
    // Checked before the lock and before anything changes, so a refused value leaves the store as
    // it was.
    if (!isValidUtf8(key) || !storable(value))
        return false;
    std::lock_guard lock(m_state->mutex);
    if (!m_state->ensureLoaded())
        return false;
    auto it = m_state->values.find(key);
    if (value.isNull()) {
        // Removing an absent key writes nothing.
        if (it == m_state->values.end())
            return true;
        m_state->values.erase(it);
    } else {
        // The same value again, of the same kind, changes nothing: the file is not written again
        // (the application sets its version and build at every start).
        if (it != m_state->values.end() && it->second.type() == value.type() && StoreFile::encode(it->second) == StoreFile::encode(value))
            return true;
        m_state->values.insert_or_assign(std::string(key), std::move(value));
    }
    // The write's result is not returned: the change stays in memory, marked dirty, even when the
    // file could not be written.
    m_state->write();
    return true;
}

bool UserDefaults::removeObjectForKey(std::string_view key)
{
    return setObject(Value(), key);
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const
{
    Value v = m_state->get(key);
    // Numbers are accepted too and come back as their text.
    if (v.isString() || v.isNumber())
        return v.stringValue();
    return std::nullopt;
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const
{
    return m_state->get(key).integerValue();
}

double UserDefaults::doubleForKey(std::string_view key) const
{
    return m_state->get(key).doubleValue();
}

bool UserDefaults::boolForKey(std::string_view key) const
{
    return m_state->get(key).boolValue();
}

std::optional<Date> UserDefaults::dateForKey(std::string_view key) const
{
    return m_state->get(key).asDate();
}

Value UserDefaults::arrayForKey(std::string_view key) const
{
    Value v = m_state->get(key);
    return v.isArray() ? v : Value();
}

Value UserDefaults::dictionaryForKey(std::string_view key) const
{
    Value v = m_state->get(key);
    return v.isDictionary() ? v : Value();
}

std::optional<Bytes> UserDefaults::dataForKey(std::string_view key) const
{
    Value v = m_state->get(key);
    if (auto bytes = v.asData())
        return *bytes;
    return std::nullopt;
}

bool UserDefaults::setString(std::string_view value, std::string_view key)
{
    return setObject(Value(value), key);
}

bool UserDefaults::setInteger(std::int64_t value, std::string_view key)
{
    return setObject(Value(value), key);
}

bool UserDefaults::setDouble(double value, std::string_view key)
{
    return setObject(Value(value), key);
}

bool UserDefaults::setBool(bool value, std::string_view key)
{
    return setObject(Value(value), key);
}

bool UserDefaults::setDate(Date value, std::string_view key)
{
    return setObject(Value(value), key);
}

bool UserDefaults::setArray(Value::Array value, std::string_view key)
{
    return setObject(Value(std::move(value)), key);
}

bool UserDefaults::setDictionary(Value::Dictionary value, std::string_view key)
{
    return setObject(Value(std::move(value)), key);
}

bool UserDefaults::setData(Bytes value, std::string_view key)
{
    return setObject(Value(std::move(value)), key);
}

Value UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(m_state->mutex);
    m_state->ensureLoaded();
    return Value(m_state->values);
}

bool UserDefaults::synchronize()
{
    std::lock_guard lock(m_state->mutex);
    if (!m_state->ensureLoaded())
        return false;
    // Writes only when an earlier write failed; otherwise the file already matches memory.
    return !m_state->dirty || m_state->write();
}

void UserDefaults::reload()
{
    std::lock_guard lock(m_state->mutex);
    // Rereads the file and drops unsaved changes; a failed read leaves the store unloaded until a
    // later call reads it.
    m_state->load();
}

}
