/*
 * Looks up properties by name in one class's table. A name is searched first among the class's own
 * declared properties, then up the chain of superclass tables, which are reached through accessor
 * functions, so the nearest declaring class wins.
 */
#include "platform/foundation/PropertyTable.h"

#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/Object.h"

namespace fnd {

PropertyTable::PropertyTable(std::string className, std::vector<DeclaredProperty> properties, Accessor superclass)
    : m_className(std::move(className))
    , m_properties(std::move(properties))
    , m_superclass(superclass)
{
}

const PropertyTable* PropertyTable::of(const Object& object)
{
    return ClassRegistry::shared().propertyTable(object.className());
}

std::vector<std::string> PropertyTable::propertyNames() const
{
    std::vector<std::string> names;
    names.reserve(m_properties.size());
    for (auto& p : m_properties)
        names.push_back(p.name);
    return names;
}

const DeclaredProperty* PropertyTable::ownProperty(std::string_view name) const
{
    // This is a linear scan, and with duplicate names the first one declared is returned.
    for (auto& p : m_properties) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

const DeclaredProperty* PropertyTable::property(std::string_view name) const
{
    // A subclass property hides a superclass property of the same name, and a null superclass
    // accessor ends the walk.
    for (auto* table = this; table; table = table->superclass()) {
        if (auto* p = table->ownProperty(name))
            return p;
    }
    return nullptr;
}

std::string PropertyTable::typeOfPropertyNamed(std::string_view name) const
{
    auto* p = property(name);
    return p ? p->typeName : std::string();
}

}
