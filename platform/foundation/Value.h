#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace fnd {

class Error;

using Bytes = std::vector<std::uint8_t>;

// The dynamic value that dictionaries, arrays, strings, boxed numbers, dates, data and object
// references of the server's replies and of the application's dictionaries travel in.
//
// Absent and JSON null are the same thing: an absent value. Reading a member of the wrong type
// never throws: it reads as absent (strict readers) or as zero, NO or "" (lenient readers).
// Copies share their storage until one of them is changed.
class Value {
public:
    using Array = std::vector<Value>;
    using Dictionary = std::map<std::string, Value, std::less<>>;

    enum class Type { Null, Bool, Integer, Double, String, Array, Dictionary, Date, Data, Object, Error };

    Value() = default;
    Value(std::nullptr_t) { }
    Value(bool b) : m_v(b) { }
    template<class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
    Value(T i) : m_v(static_cast<std::int64_t>(i)) { }
    Value(double d) : m_v(d) { }
    Value(float f) : m_v(static_cast<double>(f)) { }
    Value(const char* s);
    Value(std::string s);
    Value(std::string_view s);
    Value(Array a);
    Value(Dictionary d);
    Value(Date d) : m_v(d) { }
    Value(Bytes data);
    Value(const Error& e);
    template<class T>
        requires std::is_base_of_v<Object, T>
    Value(std::shared_ptr<T> o)
        : m_v(o ? decltype(m_v)(std::static_pointer_cast<Object>(std::move(o))) : decltype(m_v)())
    {
    }

    static Value array(std::initializer_list<Value> items = {});
    static Value dictionary(std::initializer_list<std::pair<const std::string, Value>> members = {});

    // JSON: null reads as absent; dump writes dates as seconds since 1970, data as base64,
    // errors as {"domain","code","userInfo"} (one level), object references as null.
    // Arrays and dictionaries nest at most MaxJsonDepth levels deep: parseJson refuses deeper
    // text as malformed, fromJson gives absent, and a deeper value has no JSON (toJson gives a
    // discarded json, dump an empty string).
    static constexpr int MaxJsonDepth = 512;
    static Value fromJson(const nlohmann::json& j);
    static std::optional<Value> parseJson(std::string_view text);
    nlohmann::json toJson() const;
    std::string dump(int indent = -1) const;

    Type type() const { return static_cast<Type>(m_v.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isNumber() const { return type() == Type::Integer || type() == Type::Double || type() == Type::Bool; }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    bool isDate() const { return type() == Type::Date; }
    bool isData() const { return type() == Type::Data; }
    bool isObject() const { return type() == Type::Object; }
    bool isError() const { return type() == Type::Error; }

    // Strict readers: a value of another type reads as absent.
    std::optional<std::string> asString() const;
    std::optional<double> asNumber() const;      // numbers and booleans
    std::optional<std::int64_t> asInteger() const; // numbers (truncated) and booleans
    std::optional<bool> asBool() const;          // booleans and numbers
    std::optional<Date> asDate() const;
    const Bytes* asData() const;
    const Array* asArray() const;
    const Dictionary* asDictionary() const;
    std::optional<Error> asError() const;
    std::shared_ptr<Object> asObject() const;
    template<class T>
    std::shared_ptr<T> asObject() const
    {
        return std::dynamic_pointer_cast<T>(asObject());
    }

    // Lenient readers: strings are read as numbers (leading integer or decimal text), numbers
    // print in their shortest form ("12", "0.5"), everything else gives 0, NO or "".
    std::string stringValue() const;
    std::int64_t integerValue() const;
    int intValue() const { return static_cast<int>(integerValue()); }
    double doubleValue() const;
    bool boolValue() const;

    // Members and elements: absent when missing or when this is not a dictionary / an array.
    const Value& operator[](std::string_view key) const;
    const Value& operator[](std::size_t index) const;
    const Value& operator[](int index) const { return (*this)[static_cast<std::size_t>(index < 0 ? -1 : index)]; }
    const Value& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
    bool contains(std::string_view key) const;
    // Elements of an array or members of a dictionary; 0 for anything else.
    std::size_t count() const;
    std::vector<std::string> keys() const;
    // An empty array or dictionary for any other value, so that loops over replies need no checks.
    const Array& items() const;
    const Dictionary& members() const;

    // Changing: set() turns an absent value into a dictionary; setting an absent value removes
    // the member. append() likewise makes an array.
    void set(std::string_view key, Value v);
    void remove(std::string_view key);
    void append(Value v);
    void removeAt(std::size_t index);
    void insertAt(std::size_t index, Value v);
    void replaceAt(std::size_t index, Value v);

    // Deep equality; numbers compare by value (1 == 1.0 == true), objects by identity.
    bool operator==(const Value& other) const;

private:
    using ArrayPtr = std::shared_ptr<Array>;
    using DictionaryPtr = std::shared_ptr<Dictionary>;
    using BytesPtr = std::shared_ptr<const Bytes>;
    using ErrorPtr = std::shared_ptr<const Error>;

    Array& mutableArray();
    Dictionary& mutableDictionary();
    static std::optional<Value> fromJson(const nlohmann::json& j, int depth);
    nlohmann::json toJson(int depth, bool& tooDeep) const;

    std::variant<std::monostate, bool, std::int64_t, double, std::string, ArrayPtr, DictionaryPtr, Date, BytesPtr,
        std::shared_ptr<Object>, ErrorPtr>
        m_v;
};

}
