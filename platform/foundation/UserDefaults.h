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
// write that failed. A damaged file is set aside and the settings start empty. Thread-safe.
class UserDefaults {
public:
    static UserDefaults& standardUserDefaults();
    // Reloads the shared instance from the file under the current data folder (tests point
    // CRATEMILL_HOME elsewhere, or rewrite the file, and call this to simulate a new start).
    static void resetStandardForTesting();
    static std::string standardFilePath();

    // Settings kept in the file at the given path (its folder must exist).
    explicit UserDefaults(std::string filePath);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::string& filePath() const;

    Value objectForKey(std::string_view key) const;
    // An absent value removes the key. A value that holds an object reference or an error cannot
    // be stored: nothing changes and the result is false.
    bool setObject(Value value, std::string_view key);
    void removeObjectForKey(std::string_view key);

    // Lenient readers, as the original's: strings read as numbers ("12" gives 12), numbers as
    // strings; anything else gives 0, NO, absent.
    std::optional<std::string> stringForKey(std::string_view key) const; // strings and numbers
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const;
    std::optional<Date> dateForKey(std::string_view key) const;
    Value arrayForKey(std::string_view key) const;      // an array, else absent
    Value dictionaryForKey(std::string_view key) const; // a dictionary, else absent
    std::optional<Bytes> dataForKey(std::string_view key) const;

    void setString(std::string_view value, std::string_view key);
    void setInteger(std::int64_t value, std::string_view key);
    void setDouble(double value, std::string_view key);
    void setBool(bool value, std::string_view key);
    void setDate(Date value, std::string_view key);
    void setArray(Value::Array value, std::string_view key);
    void setDictionary(Value::Dictionary value, std::string_view key);
    void setData(Bytes value, std::string_view key);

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
