#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace fnd {

// How a declared property of type T reads as a Value, and which Values it can take.
//
//   static std::string typeName();                   the type name ("NSString", "long long", ...)
//   static Value toValue(const T&);
//   static std::optional<T> fromValue(const Value&); nothing when the value does not fit: the
//                                                    property is then left unchanged
//
// Scalars take numbers and booleans, and strings read as numbers ("12" -> 12, "abc" -> 0);
// an absent value leaves a scalar unchanged. Strings take strings and the text of numbers
// (12 -> "12"). Object-like kinds (optional strings and dates, models, arrays, free-form
// Values) are cleared by an absent value, as setting nil cleared them. Anything else leaves the
// property unchanged. Other property types specialise this template.
template<class T>
struct PropertyConversion;

template<class T>
concept PropertyScalar = std::is_arithmetic_v<T> && !std::is_same_v<T, char>;

template<PropertyScalar T>
struct PropertyConversion<T> {
    static std::string typeName()
    {
        if constexpr (std::is_same_v<T, bool>)
            return "BOOL";
        else if constexpr (std::is_floating_point_v<T>)
            return sizeof(T) == sizeof(float) ? "float" : "double";
        else {
            std::string base = sizeof(T) == 1 ? "char" : sizeof(T) == 2 ? "short" : sizeof(T) == 4 ? "int" : "long long";
            return std::is_signed_v<T> ? base : "unsigned " + base;
        }
    }
    static Value toValue(T v) { return Value(v); }
    static std::optional<T> fromValue(const Value& v)
    {
        if (!v.isNumber() && !v.isString())
            return std::nullopt;
        if constexpr (std::is_same_v<T, bool>)
            return v.boolValue();
        else if constexpr (std::is_same_v<T, float>) {
            // Out-of-range doubles do not convert to float: saturate them.
            double d = v.doubleValue();
            if (d > std::numeric_limits<float>::max())
                return std::numeric_limits<float>::infinity();
            if (d < std::numeric_limits<float>::lowest())
                return -std::numeric_limits<float>::infinity();
            return static_cast<float>(d);
        } else if constexpr (std::is_floating_point_v<T>)
            return static_cast<T>(v.doubleValue());
        else
            return static_cast<T>(v.integerValue());
    }
};

template<>
struct PropertyConversion<std::string> {
    static std::string typeName() { return "NSString"; }
    static Value toValue(const std::string& s) { return Value(s); }
    static std::optional<std::string> fromValue(const Value& v)
    {
        if (v.isNull() || v.isString() || v.isNumber())
            return v.stringValue();
        return std::nullopt;
    }
};

// A string that may be nil: absent when unset, so that dictionaries made from models leave it out.
template<>
struct PropertyConversion<std::optional<std::string>> {
    static std::string typeName() { return "NSString"; }
    static Value toValue(const std::optional<std::string>& s) { return s ? Value(*s) : Value(); }
    static std::optional<std::optional<std::string>> fromValue(const Value& v)
    {
        if (v.isNull())
            return std::optional<std::string>();
        if (v.isString() || v.isNumber())
            return std::optional<std::string>(v.stringValue());
        return std::nullopt;
    }
};

// Dates take dates only: parsing text is the caller's business (it knows the format).
template<>
struct PropertyConversion<Date> {
    static std::string typeName() { return "NSDate"; }
    static Value toValue(Date d) { return Value(d); }
    static std::optional<Date> fromValue(const Value& v) { return v.asDate(); }
};

template<>
struct PropertyConversion<std::optional<Date>> {
    static std::string typeName() { return "NSDate"; }
    static Value toValue(const std::optional<Date>& d) { return d ? Value(*d) : Value(); }
    static std::optional<std::optional<Date>> fromValue(const Value& v)
    {
        if (v.isNull())
            return std::optional<Date>();
        if (auto d = v.asDate())
            return std::optional<Date>(*d);
        return std::nullopt;
    }
};

// Free-form values (id, NSArray and NSDictionary properties) take anything.
template<>
struct PropertyConversion<Value> {
    static std::string typeName() { return "id"; }
    static Value toValue(const Value& v) { return v; }
    static std::optional<Value> fromValue(const Value& v) { return v; }
};

// The type name of a reference to T: its class name when T declares properties, "NSObject" for
// the root class, else "id".
template<class T>
std::string objectTypeName()
{
    if constexpr (requires { T::staticClassName(); })
        return std::string(T::staticClassName());
    else if constexpr (std::is_same_v<T, Object>)
        return "NSObject";
    else
        return "id";
}

// Object references take references to instances of T (or its subclasses) only.
template<class T>
    requires std::is_base_of_v<Object, T>
struct PropertyConversion<std::shared_ptr<T>> {
    static std::string typeName() { return objectTypeName<T>(); }
    static Value toValue(const std::shared_ptr<T>& o) { return Value(o); }
    static std::optional<std::shared_ptr<T>> fromValue(const Value& v)
    {
        if (v.isNull())
            return std::shared_ptr<T>();
        if (auto o = v.asObject<T>())
            return o;
        return std::nullopt;
    }
};

// Arrays of models take arrays whose every element refers to a T; an array holding anything else
// (dictionaries that still need mapping, say) is refused as a whole.
template<class T>
    requires std::is_base_of_v<Object, T>
struct PropertyConversion<std::vector<std::shared_ptr<T>>> {
    static std::string typeName() { return "NSArray"; }
    static Value toValue(const std::vector<std::shared_ptr<T>>& items)
    {
        Value::Array array;
        array.reserve(items.size());
        for (auto& item : items)
            array.emplace_back(item);
        return Value(std::move(array));
    }
    static std::optional<std::vector<std::shared_ptr<T>>> fromValue(const Value& v)
    {
        if (v.isNull())
            return std::vector<std::shared_ptr<T>>();
        if (!v.isArray())
            return std::nullopt;
        std::vector<std::shared_ptr<T>> items;
        items.reserve(v.count());
        for (auto& element : v.items()) {
            auto o = element.asObject<T>();
            if (!o)
                return std::nullopt;
            items.push_back(std::move(o));
        }
        return items;
    }
};

template<>
struct PropertyConversion<std::vector<std::string>> {
    static std::string typeName() { return "NSArray"; }
    static Value toValue(const std::vector<std::string>& items)
    {
        Value::Array array(items.begin(), items.end());
        return Value(std::move(array));
    }
    static std::optional<std::vector<std::string>> fromValue(const Value& v)
    {
        if (v.isNull())
            return std::vector<std::string>();
        if (!v.isArray())
            return std::nullopt;
        std::vector<std::string> items;
        items.reserve(v.count());
        for (auto& element : v.items()) {
            if (!element.isString() && !element.isNumber())
                return std::nullopt;
            items.push_back(element.stringValue());
        }
        return items;
    }
};

}
