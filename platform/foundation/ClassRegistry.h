#pragma once

#include "platform/foundation/Object.h"

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace fnd {

class PropertyTable;

// The one place where classes built from name strings (by the router, storyboards and script
// bridge modules) are found: each name maps to a factory and to the class's property table.
//
// Classes declared with CM_PROPERTIES register themselves through CM_DEFINE_CLASS in their .cpp.
// That file also defines the class's className(), which every instance's vtable refers to, so
// the registration is linked into every program that uses the class. A class that a program
// only ever creates by name is referenced by nothing, and the linker drops it from the static
// library: list such classes once at start-up with registerClass<T>(), which refers to them.
class ClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<Object>()>;
    using TableAccessor = const PropertyTable& (*)();

    static ClassRegistry& shared();

    // Registers a class under a name, replacing an earlier registration of that name. Without a
    // factory the name is known (and its properties found) but create() gives nullptr.
    void registerClass(std::string name, Factory factory, TableAccessor propertyTable = nullptr);
    // A class declared with CM_PROPERTIES, made by T::create() or, failing that, its default
    // constructor.
    template<class T>
    void registerClass()
    {
        static_assert(std::is_same_v<typename T::CmClass_, T>, "the class must list its own CM_PROPERTIES");
        registerClass(std::string(T::staticClassName()), factoryOf<T>(), &T::propertyTable);
    }

    bool isRegistered(std::string_view name) const;
    std::vector<std::string> classNames() const;

    // A new instance of the named class; nullptr for unknown names and for classes without a factory.
    std::shared_ptr<Object> create(std::string_view name) const;
    template<class T>
    std::shared_ptr<T> create(std::string_view name) const
    {
        return std::dynamic_pointer_cast<T>(create(name));
    }

    // The named class's property table; nullptr when unknown or when it declares none.
    const PropertyTable* propertyTable(std::string_view name) const;

private:
    struct Entry {
        Factory factory;
        TableAccessor propertyTable { nullptr };
    };

    template<class T>
    static Factory factoryOf()
    {
        if constexpr (requires { { T::create() } -> std::convertible_to<std::shared_ptr<Object>>; })
            return [] { return std::shared_ptr<Object>(T::create()); };
        else if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            return [] { return std::shared_ptr<Object>(std::make_shared<T>()); };
        else
            return {};
    }

    mutable std::mutex m_lock;
    std::map<std::string, Entry, std::less<>> m_classes;
};

}
