#pragma once

#include "platform/foundation/ClassRegistry.h"

#include <string>
#include <vector>

namespace script {

// The bridge module classes, by class name, in the order they were registered. Registration
// puts the class into fnd::ClassRegistry too, from where each new bridge makes its instances.
class ModuleRegistry {
public:
    template<class T>
    static void registerModule()
    {
        fnd::ClassRegistry::shared().registerClass<T>();
        add(std::string(T::staticClassName()));
    }
    static void add(std::string className);
    static std::vector<std::string> classNames();
    // Forgets a class (tests).
    static void remove(const std::string& className);
};

}
