#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// The application's persistent key-value settings. Every change is written to disk at once
// (atomically, owner-only) in <data folder>/Preferences/defaults.json; synchronize() retries a
// write that failed. A file that was read whole but is damaged is set aside and the settings
// start empty. A file that cannot be read (out of descriptors, an I/O error) is left as it is:
// until a later use reads it, the settings read as absent and every change fails. Thread-safe.
class UserDefaults {
public:
    static UserDefaults& standardUserDefaults();
    // Reloads the shared instance from the file under the current data folder (tests point
    // CRATEMILL_HOME elsewhere, or rewrite the file, and call this to simulate a new start).
    static void resetForTesting();
    static std::string standardFilePath();

    // Settings kept in the file at the given path (its folder must exist).
    explicit UserDefaults(std::string filePath);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::string& filePath() const;

    Value objectForKey(std::string_view key) const;
    // An absent value removes the key. A value that holds an object reference or an error, or
    // text or a dictionary key that is not valid UTF-8, cannot be stored: nothing changes and the
    // result is false; so too while the file cannot be read. The typed setters answer the same.
    bool setObject(Value value, std::string_view key);
    bool removeObjectForKey(std::string_view key);

    // Lenient readers: strings read as numbers ("12" gives 12), numbers as
    // strings; anything else gives 0, NO, absent.
    std::optional<std::string> stringForKey(std::string_view key) const; // strings and numbers
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const;
    std::optional<Date> dateForKey(std::string_view key) const;
    Value arrayForKey(std::string_view key) const;      // an array, else absent
    Value dictionaryForKey(std::string_view key) const; // a dictionary, else absent
    std::optional<Bytes> dataForKey(std::string_view key) const;

    bool setString(std::string_view value, std::string_view key);
    bool setInteger(std::int64_t value, std::string_view key);
    bool setDouble(double value, std::string_view key);
    bool setBool(bool value, std::string_view key);
    bool setDate(Date value, std::string_view key);
    bool setArray(Value::Array value, std::string_view key);
    bool setDictionary(Value::Dictionary value, std::string_view key);
    bool setData(Bytes value, std::string_view key);

    // Every stored key and value.
    Value dictionaryRepresentation() const;

    // Writes what is not on disk yet; true when the file holds the current settings.
    bool synchronize();

    // Forgets the settings in memory and reads the file again.
    void reload();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}
