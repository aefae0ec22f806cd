/*
 * Keeps one process-wide list of module class names in registration order behind a single mutex:
 * add skips a name already listed, classNames returns a copy, and remove drops the name.
 */
#include "platform/script/ModuleRegistry.h"

#include <algorithm>
#include <mutex>

namespace script {

namespace {
std::mutex s_lock;
std::vector<std::string>& names()
{
    static std::vector<std::string> list;
    return list;
}
}

void ModuleRegistry::add(std::string className)
{
    std::lock_guard lock(s_lock);
    if (std::find(names().begin(), names().end(), className) == names().end())
        names().push_back(std::move(className));
}

std::vector<std::string> ModuleRegistry::classNames()
{
    std::lock_guard lock(s_lock);
    return names();
}

void ModuleRegistry::remove(const std::string& className)
{
    std::lock_guard lock(s_lock);
    std::erase(names(), className);
}

}
