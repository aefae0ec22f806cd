#pragma once

#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/Preprocessor.h"
#include "platform/foundation/PropertyStorage.h"
#include "platform/foundation/PropertyTable.h"
#include "platform/foundation/PropertyTableBuilder.h"
#include "platform/foundation/Value.h"

#include <string>
#include <string_view>
#include <utility>

// Declared properties.
//
// In the class (which derives from fnd::Object, directly or not), first thing:
//
//   class Address : public Record {
//   public:
//       CM_PROPERTIES(Address, Record,
//           (std::string, consignee, setConsignee),
//           (std::optional<std::string>, phone, setPhone),
//           (int64_t, addressId, setAddressId),
//           (bool, isDefault, setIsDefault),
//           (fnd::Date, createTime, setCreateTime),
//           (std::vector<std::shared_ptr<Region>>, regions, setRegions),
//           (fnd::Value, extra, setExtra, "NSDictionary"),
//           (accessor, std::shared_ptr<Region>, region, setRegion),
//           (readonly, std::string, summary));
//
//       std::shared_ptr<Region> region() const;        // written by hand, made on first read
//       void setRegion(std::shared_ptr<Region>);
//       std::string summary() const;
//   };
//
// and in its .cpp, at namespace scope:
//
//   CM_DEFINE_CLASS(Address)
//
// Each entry is one property, in declaration order:
//   (T, name, setName [, "TypeName"])       stored: a member m_name (zero, false, empty at first),
//                                           the getter name() and the setter setName(v), which
//                                           returns early when nothing changes. T may be a holder
//                                           that fnd::PropertyStorage is specialised for.
//   (accessor, T, name, setName [, "TypeName"])  the class writes name() and setName(T) itself
//                                           (lazily made values, observable holders ...).
//   (readonly, T, name [, "TypeName"])      the class writes name() itself; never set by key.
// "TypeName" replaces the declared type name (for example "NSDictionary" for a free-form Value).
// T must not contain a comma (use an alias) nor begin with "::". How each T reads as a Value and
// which Values it takes is fnd::PropertyConversion<T>.
//
// The macro also gives the class:
//   static constexpr std::string_view staticClassName();   "Address"
//   std::string className() const override;                 the same, defined by CM_DEFINE_CLASS
//   static const fnd::PropertyTable& propertyTable();       the class's own properties
// It leaves the access at public. Superclasses are searched only by key-value lookups and type
// queries; the table lists the class's own properties. A class may list no properties at all.
#define CM_PROPERTIES(Class, Super, ...)                                                    \
public:                                                                                     \
    using CmClass_ = Class;                                                                 \
    using CmSuperclass_ = Super;                                                            \
    static constexpr std::string_view staticClassName() { return #Class; }                  \
    std::string className() const override;                                                \
    static const ::fnd::PropertyTable& propertyTable();                                     \
    template<class Self>                                                                    \
    static void describeProperties_([[maybe_unused]] ::fnd::PropertyTableBuilder<Self>& builder) \
    {                                                                                       \
        CM_PP_FOR_EACH(CM_PROPERTY_DESCRIBE_, __VA_ARGS__)                                  \
    }                                                                                       \
    CM_PP_FOR_EACH(CM_PROPERTY_DECLARE_, __VA_ARGS__)                                       \
public:

// The .cpp half of CM_PROPERTIES: className(), the property table (built on first use, when all
// property types are complete) and the class's registration in fnd::ClassRegistry.
#define CM_DEFINE_CLASS(Class)                                                                       \
    static_assert(std::is_base_of_v<Class::CmSuperclass_, Class>, #Class " does not derive from its declared superclass"); \
    std::string Class::className() const { return std::string(staticClassName()); }                 \
    const ::fnd::PropertyTable& Class::propertyTable()                                               \
    {                                                                                                \
        static const ::fnd::PropertyTable table = ::fnd::PropertyTableBuilder<Class>::build();      \
        return table;                                                                                \
    }                                                                                                \
    namespace {                                                                                      \
    [[maybe_unused]] const bool CM_PP_CAT(cmClassRegistered_, __LINE__)                             \
        = (::fnd::ClassRegistry::shared().registerClass<Class>(), true);                            \
    }

namespace fnd {

// Key-value coding over declared properties: the object's own class first, then its
// superclasses. Unknown keys read as absent and are ignored when set.
Value valueForKey(const Object& object, std::string_view key);
// Whether the property took the value: false for unknown keys, read-only properties and values
// of a type the property cannot hold (which leave it unchanged).
bool setValueForKey(Object& object, std::string_view key, const Value& value);

}

// Implementation details of the macros above.

// The kind of an entry from its first element: accessor, readonly or stored.
#define CM_PROPERTY_KIND_(first, ...) CM_PROPERTY_KIND_I_(CM_PROPERTY_KIND_CAT_(CM_PROPERTY_KIND_PROBE_, first))
#define CM_PROPERTY_KIND_I_(...) CM_PP_SECOND(__VA_ARGS__, stored, ~)
#define CM_PROPERTY_KIND_CAT_(a, b) a##b
#define CM_PROPERTY_KIND_PROBE_accessor ~, accessor
#define CM_PROPERTY_KIND_PROBE_readonly ~, readonly

// CM_PROPERTY_<step>_<kind>_<element count> tuple
#define CM_PROPERTY_DISPATCH_(step, tuple) \
    CM_PROPERTY_DISPATCH_CAT_(step, CM_PROPERTY_KIND_ tuple, CM_PP_NARG tuple) tuple
#define CM_PROPERTY_DISPATCH_CAT_(step, kind, count) CM_PROPERTY_DISPATCH_CAT_I_(step, kind, count)
#define CM_PROPERTY_DISPATCH_CAT_I_(step, kind, count) CM_PROPERTY_##step##_##kind##_##count

#define CM_PROPERTY_DECLARE_(tuple) CM_PROPERTY_DISPATCH_(DECLARE, tuple)
#define CM_PROPERTY_DESCRIBE_(tuple) CM_PROPERTY_DISPATCH_(DESCRIBE, tuple)

#define CM_PROPERTY_DECLARE_stored_3(T, name, setter) CM_PROPERTY_DECLARE_STORED_(T, name, setter)
#define CM_PROPERTY_DECLARE_stored_4(T, name, setter, typeName) CM_PROPERTY_DECLARE_STORED_(T, name, setter)
#define CM_PROPERTY_DECLARE_accessor_4(kind, T, name, setter)
#define CM_PROPERTY_DECLARE_accessor_5(kind, T, name, setter, typeName)
#define CM_PROPERTY_DECLARE_readonly_3(kind, T, name)
#define CM_PROPERTY_DECLARE_readonly_4(kind, T, name, typeName)

#define CM_PROPERTY_DECLARE_STORED_(T, name, setter)                                                   \
private:                                                                                               \
    typename ::fnd::PropertyStorage<T>::Member m_##name {};                                            \
                                                                                                       \
public:                                                                                                \
    typename ::fnd::PropertyStorage<T>::GetResult name() const { return ::fnd::PropertyStorage<T>::get(m_##name); } \
    void setter(typename ::fnd::PropertyStorage<T>::ValueType value) { ::fnd::PropertyStorage<T>::set(m_##name, std::move(value)); }

#define CM_PROPERTY_DESCRIBE_stored_3(T, name, setter) \
    CM_PROPERTY_DESCRIBE_PAIR_(typename ::fnd::PropertyStorage<T>::ValueType, name, setter, {})
#define CM_PROPERTY_DESCRIBE_stored_4(T, name, setter, typeName) \
    CM_PROPERTY_DESCRIBE_PAIR_(typename ::fnd::PropertyStorage<T>::ValueType, name, setter, typeName)
#define CM_PROPERTY_DESCRIBE_accessor_4(kind, T, name, setter) CM_PROPERTY_DESCRIBE_PAIR_(T, name, setter, {})
#define CM_PROPERTY_DESCRIBE_accessor_5(kind, T, name, setter, typeName) CM_PROPERTY_DESCRIBE_PAIR_(T, name, setter, typeName)
#define CM_PROPERTY_DESCRIBE_readonly_3(kind, T, name) CM_PROPERTY_DESCRIBE_GETTER_(T, name, {})
#define CM_PROPERTY_DESCRIBE_readonly_4(kind, T, name, typeName) CM_PROPERTY_DESCRIBE_GETTER_(T, name, typeName)

#define CM_PROPERTY_DESCRIBE_PAIR_(T, name, setter, typeName)          \
    builder.template add<T>(                                           \
        #name, typeName,                                               \
        [](const Self& self) -> decltype(auto) { return self.name(); }, \
        [](Self& self, T value) { self.setter(std::move(value)); });
#define CM_PROPERTY_DESCRIBE_GETTER_(T, name, typeName) \
    builder.template addReadOnly<T>(#name, typeName, [](const Self& self) -> decltype(auto) { return self.name(); });
