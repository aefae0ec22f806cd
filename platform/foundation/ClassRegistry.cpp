#include "platform/foundation/ClassRegistry.h"

#include "platform/foundation/PropertyTable.h"

namespace fnd {

ClassRegistry& ClassRegistry::shared()
{
    // Never destroyed: registrations run from static initialisers in any order, and lookups may
    // come from other static destructors.
    static auto* registry = new ClassRegistry;
    return *registry;
}

void ClassRegistry::registerClass(std::string name, Factory factory, TableAccessor propertyTable)
{
    std::lock_guard lock(m_lock);
    m_classes[std::move(name)] = Entry { std::move(factory), propertyTable };
}

bool ClassRegistry::isRegistered(std::string_view name) const
{
    std::lock_guard lock(m_lock);
    return m_classes.find(name) != m_classes.end();
}

std::vector<std::string> ClassRegistry::classNames() const
{
    std::lock_guard lock(m_lock);
    std::vector<std::string> names;
    names.reserve(m_classes.size());
    for (auto& [name, entry] : m_classes)
        names.push_back(name);
    return names;
}

std::shared_ptr<Object> ClassRegistry::create(std::string_view name) const
{
    Factory factory;
    {
        std::lock_guard lock(m_lock);
        auto it = m_classes.find(name);
        if (it == m_classes.end())
            return nullptr;
        factory = it->second.factory;
    }
    // Outside the lock: a constructor may look classes up itself.
    return factory ? factory() : nullptr;
}

const PropertyTable* ClassRegistry::propertyTable(std::string_view name) const
{
    TableAccessor accessor = nullptr;
    {
        std::lock_guard lock(m_lock);
        auto it = m_classes.find(name);
        if (it == m_classes.end())
            return nullptr;
        accessor = it->second.propertyTable;
    }
    // The table is built on first use, outside the lock, as it may consult its superclass's.
    return accessor ? &accessor() : nullptr;
}

}
