/*
 * Implements the property reflection over each object's fnd::PropertyTable and the class registry.
 * Property names are kept in the object's QVInspectingModel slot after the first read. Types come
 * from the class's table, and classOfPropertyNamed keeps a type only when it is a listed platform
 * class or a registered class. Type encodings resolve by a linear scan of a fixed table, with a
 * separate rule for structs.
 */
#include "core/NSObjectInspecting.h"

#include "platform/foundation/ClassRegistry.h"

#include <array>
#include <cctype>
#include <utility>

namespace Inspecting {

namespace {

// Attribute-string type encodings and the type names they stand for.
constexpr std::array<std::pair<std::string_view, std::string_view>, 31> typeEncodings { {
    { "Tc", "char" },
    { "Ti", "int" },
    { "Ts", "short" },
    { "Tl", "long" },
    { "Tq", "long long" },
    { "TC", "unsigned char" },
    { "TI", "unsigned int" },
    { "TS", "unsigned short" },
    { "TL", "unsigned long" },
    { "TQ", "unsigned long long" },
    { "Tf", "float" },
    { "Td", "double" },
    { "Tv", "void" },
    { "T^v", "void*" },
    { "T*", "char*" },
    { "T@", "id" },
    { "T#", "Class" },
    { "T:", "SEL" },
    { "T^c", "char*" },
    { "T^i", "int*" },
    { "T^s", "short*" },
    { "T^l", "long*" },
    { "T^q", "long long*" },
    { "T^C", "unsigned char*" },
    { "T^I", "unsigned int*" },
    { "T^S", "unsigned short*" },
    { "T^L", "unsigned long*" },
    { "T^Q", "unsigned long long*" },
    { "T^f", "float*" },
    { "T^d", "double*" },
    { "T^*", "char**" },
} };

// Platform object classes that property tables name (besides the registered classes).
constexpr std::array<std::string_view, 18> platformClasses { "NSObject", "NSString", "NSMutableString",
    "NSAttributedString", "NSNumber", "NSDecimalNumber", "NSDate", "NSData", "NSArray", "NSMutableArray",
    "NSDictionary", "NSMutableDictionary", "NSSet", "NSMutableSet", "NSURL", "NSError", "NSValue", "NSNull" };

bool adoptsInspectingModel(const fnd::Object& object)
{
    return dynamic_cast<const QVInspectingModel*>(&object) != nullptr;
}

}

std::string className(const fnd::Object& object)
{
    return object.className();
}

const std::vector<std::string>& propertyNames(const fnd::Object& object)
{
    // A shared empty list with static lifetime, so a reference can be returned even for objects
    // outside QVInspectingModel.
    static const std::vector<std::string> none;
    auto* model = dynamic_cast<const QVInspectingModel*>(&object);
    if (!model)
        return none;
    // The first call fills the model's slot through a const pointer; every later call returns that
    // same list.
    if (auto* cached = model->propertyNames_())
        return *cached;
    model->setPropertyNames_(propertyNamesIncludingSuperclassProperties(object));
    return *model->propertyNames_();
}

std::vector<std::string> propertyNamesIncludingSuperclassProperties(const fnd::Object& object)
{
    if (!adoptsInspectingModel(object))
        return {};
    return propertyNamesForClassOnly(object);
}

std::vector<std::string> propertyNamesForClassOnly(const fnd::Object& object)
{
    auto* table = fnd::PropertyTable::of(object);
    return table ? table->propertyNames() : std::vector<std::string>();
}

std::vector<std::string> propertyNamesForClassOnly(std::string_view className)
{
    auto* table = fnd::ClassRegistry::shared().propertyTable(className);
    return table ? table->propertyNames() : std::vector<std::string>();
}

std::string typeOfPropertyNamed(const fnd::Object& object, std::string_view name)
{
    auto* table = fnd::PropertyTable::of(object);
    return table ? table->typeOfPropertyNamed(name) : std::string();
}

std::string typeNameForTypeEncoding(std::string_view encoding)
{
    // Exact matches only, so "T^v" gives "void*" and "Tq" gives "long long".
    for (auto& [code, typeName] : typeEncodings) {
        if (code == encoding)
            return std::string(typeName);
    }
    // For "T{Size=dd}" the body is "Size=dd" and the name is the text before '=', which is "Size".
    // Without '=' the name ends at '}'. If neither is found, npos keeps the whole body.
    if (encoding.starts_with("T{")) {
        auto body = encoding.substr(2);
        auto end = body.find('=');
        if (end == std::string_view::npos)
            end = body.find('}');
        auto structName = body.substr(0, end);
        return structName == "?" ? "struct" : std::string(structName);
    }
    // Encodings outside the table, such as object types with a class name, come back as they are.
    return std::string(encoding);
}

std::optional<std::string> classOfPropertyNamed(const fnd::Object& object, std::string_view name)
{
    auto type = typeOfPropertyNamed(object, name);
    if (type.empty())
        return std::nullopt;
    // Platform names are checked before the registry; scalar names such as "long long" match
    // neither and give nothing.
    for (auto platformClass : platformClasses) {
        if (platformClass == type)
            return type;
    }
    if (fnd::ClassRegistry::shared().isRegistered(type))
        return type;
    return std::nullopt;
}

std::string setterMethodNameForPropertyName(std::string_view name)
{
    std::string setter = "set";
    setter += name;
    // Only the letter after "set" is raised, and an empty name gives just "set". The cast to
    // unsigned char keeps toupper defined for bytes above 127, and non-letters stay as they are.
    if (setter.size() > 3)
        setter[3] = static_cast<char>(std::toupper(static_cast<unsigned char>(setter[3])));
    return setter;
}

}
