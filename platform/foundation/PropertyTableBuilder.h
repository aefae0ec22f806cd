#pragma once

#include "platform/foundation/DeclaredProperty.h"
#include "platform/foundation/PropertyConversion.h"
#include "platform/foundation/PropertyTable.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace fnd {

// Collects the declared properties of class C from the accessor pairs that CM_PROPERTIES lists
// and makes C's PropertyTable. C's getters and setters are called through the table only on
// instances of C (or of its subclasses); any other object reads as absent and refuses values.
template<class C>
class PropertyTableBuilder {
public:
    // A property of type T read by get(const C&) and written by set(C&, T). An empty type name
    // means the conversion's own (PropertyConversion<T>::typeName()).
    template<class T, class Get, class Set>
    void add(std::string_view name, std::string_view typeName, Get get, Set set)
    {
        DeclaredProperty p = makeReadOnly<T>(name, typeName, std::move(get));
        p.setter = [set = std::move(set)](Object& object, const Value& value) -> bool {
            auto* self = dynamic_cast<C*>(&object);
            if (!self)
                return false;
            auto converted = PropertyConversion<T>::fromValue(value);
            if (!converted)
                return false;
            set(*self, std::move(*converted));
            return true;
        };
        m_properties.push_back(std::move(p));
    }

    template<class T, class Get>
    void addReadOnly(std::string_view name, std::string_view typeName, Get get)
    {
        m_properties.push_back(makeReadOnly<T>(name, typeName, std::move(get)));
    }

    // C's table: the properties that C's own CM_PROPERTIES lists, chained to its superclass's.
    static PropertyTable build()
    {
        static_assert(std::is_same_v<typename C::CmClass_, C>, "the class must list its own CM_PROPERTIES");
        PropertyTableBuilder builder;
        C::template describeProperties_<C>(builder);
        return PropertyTable(std::string(C::staticClassName()), std::move(builder.m_properties),
            superclassTable<typename C::CmSuperclass_>());
    }

private:
    template<class T, class Get>
    static DeclaredProperty makeReadOnly(std::string_view name, std::string_view typeName, Get get)
    {
        DeclaredProperty p;
        p.name = std::string(name);
        p.typeName = typeName.empty() ? PropertyConversion<T>::typeName() : std::string(typeName);
        p.getter = [get = std::move(get)](const Object& object) -> Value {
            auto* self = dynamic_cast<const C*>(&object);
            if (!self)
                return {};
            return PropertyConversion<T>::toValue(get(*self));
        };
        return p;
    }

    template<class Super>
    static PropertyTable::Accessor superclassTable()
    {
        if constexpr (requires { { &Super::propertyTable } -> std::convertible_to<PropertyTable::Accessor>; })
            return &Super::propertyTable;
        else
            return nullptr;
    }

    std::vector<DeclaredProperty> m_properties;
};

}
