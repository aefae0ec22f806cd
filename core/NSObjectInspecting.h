#pragma once

#include "core/QVInspectingModel.h"

#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Reflection over declared properties (CM_PROPERTIES), available for every fnd::Object. The
// class forms take the class as a template argument; the object forms stand for the object's
// own (dynamic) class.
namespace Inspecting {

// The class name as the application spells it.
std::string className(const fnd::Object& object);
template<class T>
std::string className()
{
    return std::string(T::staticClassName());
}

// The object's property list, read once from its class and kept on the object for its life
// (QVInspectingModel's slot); the same list on every later call. Objects of classes that do not
// adopt QVInspectingModel have an empty list.
const std::vector<std::string>& propertyNames(const fnd::Object& object);

// The class's own declared properties when the class adopts QVInspectingModel (directly or
// through a superclass), else none. Despite its name it adds no superclass properties.
std::vector<std::string> propertyNamesIncludingSuperclassProperties(const fnd::Object& object);
template<class T>
std::vector<std::string> propertyNamesIncludingSuperclassProperties()
{
    if constexpr (std::is_base_of_v<QVInspectingModel, T>)
        return T::propertyTable().propertyNames();
    else
        return {};
}

// The names of the properties that the class itself declares, in declaration order.
std::vector<std::string> propertyNamesForClassOnly(const fnd::Object& object);
std::vector<std::string> propertyNamesForClassOnly(std::string_view className);
template<class T>
std::vector<std::string> propertyNamesForClassOnly()
{
    return T::propertyTable().propertyNames();
}

// The declared type name of a property of the object's class or of its superclasses: a class
// name ("NSDate", "QVBrandViewModel"), "id", or a scalar name ("long long", "BOOL"). Empty when
// no class in the chain declares such a property (there are no method tables to fall back on).
std::string typeOfPropertyNamed(const fnd::Object& object, std::string_view name);

// The type name of an attribute encoding such as "Tq" ("long long"), from a fixed table of
// encodings; "T{Name=...}" gives "Name" ("struct" for an anonymous "?"); anything
// else is returned unchanged.
std::string typeNameForTypeEncoding(std::string_view encoding);

// The class named by typeOfPropertyNamed() when that names a class (a registered class or a
// platform object class such as NSString or NSDate); nothing for scalars, "id" and unknown names.
std::optional<std::string> classOfPropertyNamed(const fnd::Object& object, std::string_view name);

// "setTitle" for "title": "set" and the name with its first letter capitalised.
std::string setterMethodNameForPropertyName(std::string_view name);

}
