#include "platform/ui/Nib.h"

#include <map>
#include <mutex>

namespace ui {

namespace {
std::mutex s_lock;
std::map<std::string, Nib::Builder>& nibs()
{
    static std::map<std::string, Nib::Builder> all;
    return all;
}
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
    return std::shared_ptr<Nib>(new Nib(name, found->second));
}

std::vector<std::shared_ptr<fnd::Object>> Nib::instantiateWithOwner(const std::shared_ptr<fnd::Object>& owner) const
{
    return m_builder(owner);
}

}
