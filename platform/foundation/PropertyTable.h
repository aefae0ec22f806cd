#pragma once

#include "platform/foundation/DeclaredProperty.h"

#include <string>
#include <string_view>
#include <vector>

namespace fnd {

class Object;

// The properties that one class declares itself, in declaration order, chained to the table of
// its nearest superclass that declares properties. Built once per class by CM_DEFINE_CLASS and
// never changed afterwards.
class PropertyTable {
public:
    using Accessor = const PropertyTable& (*)();

    PropertyTable(std::string className, std::vector<DeclaredProperty> properties, Accessor superclass = nullptr);

    // The table of the object's class (found by its className() in the class registry); nullptr
    // for classes that declare no properties.
    static const PropertyTable* of(const Object& object);

    const std::string& className() const { return m_className; }
    const PropertyTable* superclass() const { return m_superclass ? &m_superclass() : nullptr; }

    // This class's own properties only, in declaration order.
    const std::vector<DeclaredProperty>& properties() const { return m_properties; }
    std::vector<std::string> propertyNames() const;
    const DeclaredProperty* ownProperty(std::string_view name) const;

    // A property of this class or, failing that, of its superclasses.
    const DeclaredProperty* property(std::string_view name) const;
    // The declared type name of property(name); empty when there is no such property.
    std::string typeOfPropertyNamed(std::string_view name) const;

private:
    std::string m_className;
    std::vector<DeclaredProperty> m_properties;
    Accessor m_superclass { nullptr };
};

}
