/*
 * Keeps a process-wide map from nib names to builder functions, guarded by one mutex. nibWithName
 * wraps a copy of the registered builder in a new Nib, and instantiateWithOwner runs that builder
 * after telling the observer the nib's name. Registering a name again replaces its builder.
 */
#include "platform/ui/Nib.h"

#include "platform/ui/InterfaceRegistry.h"

#include <map>
#include <mutex>

namespace ui {

namespace {
std::mutex s_lock;
std::map<std::string, Nib::Builder>& nibs()
{
    // A function-local static, so the map is built on first use whatever the order of static
    // initialisation.
    static std::map<std::string, Nib::Builder> all;
    return all;
}
NibInstantiationObserver s_observer;
}

void Nib::registerNib(const std::string& name, Builder builder)
{
    std::lock_guard guard(s_lock);
    nibs()[name] = std::move(builder);
}

void Nib::removeNib(const std::string& name)
{
    std::lock_guard guard(s_lock);
    nibs().erase(name);
}

std::shared_ptr<Nib> Nib::nibWithName(const std::string& name)
{
    std::lock_guard guard(s_lock);
    auto found = nibs().find(name);
    if (found == nibs().end() || !found->second)
        return nullptr;
    // The Nib holds its own copy of the builder, so a later removeNib or re-registration leaves
    // nibs already handed out unchanged.
    return std::shared_ptr<Nib>(new Nib(name, found->second));
}

std::vector<std::shared_ptr<fnd::Object>> Nib::instantiateWithOwner(const std::shared_ptr<fnd::Object>& owner) const
{
    if (s_observer)
        s_observer(m_name);
    return m_builder(owner);
}

std::vector<std::string> registeredNibNames()
{
    std::lock_guard guard(s_lock);
    std::vector<std::string> all;
    for (auto& [name, builder] : nibs())
        if (builder)
            all.push_back(name);
    return all;
}

void setNibInstantiationObserver(NibInstantiationObserver observer)
{
    s_observer = std::move(observer);
}

}
