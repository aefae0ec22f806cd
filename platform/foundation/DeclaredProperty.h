#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <string>

namespace fnd {

class Object;

// One property that a class declares: its name, its declared type name and how to read and
// write it on an instance of that class (or of a subclass) as a Value.
//
// Type names are the Objective-C style names the models use: "NSString", "NSNumber", "NSDate",
// "NSArray", "NSDictionary", "id", a model's class name, or a scalar name ("long long", "int",
// "double", "BOOL").
struct DeclaredProperty {
    std::string name;
    std::string typeName;
    // Both get an object of another class: the getter then gives absent, the setter false.
    std::function<Value(const Object&)> getter;
    // Empty for read-only properties. Returns whether the property took the value: a value of a
    // type that the property cannot hold leaves it unchanged and gives false.
    std::function<bool(Object&, const Value&)> setter;

    bool isReadOnly() const { return !setter; }
    Value get(const Object& object) const { return getter ? getter(object) : Value(); }
    bool set(Object& object, const Value& value) const { return setter && setter(object, value); }
};

}
