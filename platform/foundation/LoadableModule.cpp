/*
 * Loads each named module once per process and caches what it gave. open finds or creates the
 * module's Slot under the registry lock, then releases that lock and holds only the slot's lock
 * while folder and load run. So different modules load at the same time, while callers of the same
 * name wait and then share the first outcome. setFolderForTesting changes the folder and drops
 * every slot.
 */
#include "platform/foundation/LoadableModule.h"

#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <mutex>

namespace fnd {

namespace {

struct Slot {
    std::mutex mutex;
    // Set once an outcome is final, whether it failed or not.
    bool opened { false };
    LoadableModule::Outcome outcome;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Slot>> slots;
    std::optional<std::filesystem::path> folderForTesting;
};

// Never destroyed: a worker may be loading a module while the process ends.
Registry& registry()
{
    static auto* shared = new Registry;
    return *shared;
}

// Opens the file by its full path, looks up the entry and calls it; any step that fails leaves
// object null and fills failure.
LoadableModule::Outcome load(const std::filesystem::path& file, const std::string& entry)
{
    LoadableModule::Outcome outcome;
    // Every symbol is bound now, so that a library missing a symbol fails here, not in the
    // middle of some later call.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        outcome.failure = reason ? reason : "the module could not be opened";
        return outcome;
    }
    ::dlerror();
    // The error state was cleared just before, so a message read after dlsym belongs to this
    // lookup.
    void* symbol = ::dlsym(handle, entry.c_str());
    if (!symbol) {
        const char* reason = ::dlerror();
        outcome.failure = reason ? reason : file.string() + ": no entry function " + entry;
        return outcome;
    }
    // The module stays loaded for the life of the process.
    auto function = reinterpret_cast<void* (*)()>(symbol);
    // The entry function runs once per slot, and a null object counts as a failed start.
    outcome.object = function();
    if (!outcome.object)
        outcome.failure = file.string() + ": the module could not start";
    return outcome;
}

}

std::filesystem::path LoadableModule::folder()
{
    {
        auto& shared = registry();
        std::lock_guard lock(shared.mutex);
        if (shared.folderForTesting)
            return *shared.folderForTesting;
    }
    std::error_code error;
    // Reads the running program's path from /proc; when that fails the folder is empty, which open
    // reports as a failure.
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path() / "engines";
}

LoadableModule::Outcome LoadableModule::open(const std::string& name, const std::string& entry)
{
    std::shared_ptr<Slot> slot;
    {
        auto& shared = registry();
        std::lock_guard lock(shared.mutex);
        // operator[] inserts an empty pointer for a new name, filled here. The slot is held by
        // shared_ptr, so clearing the map leaves a load in progress alive.
        auto& found = shared.slots[name];
        if (!found)
            found = std::make_shared<Slot>();
        slot = found;
    }
    std::lock_guard lock(slot->mutex);
    if (slot->opened)
        return slot->outcome;
    auto where = folder();
    if (where.empty())
        slot->outcome.failure = "the program's own folder is unknown, so its engines cannot be found";
    else
        slot->outcome = load(where / (name + ".so"), entry);
    // Marked even after a failure, so a module that failed is not tried again.
    slot->opened = true;
    if (!slot->outcome.object)
        std::fprintf(stderr, "cratemill: the module %s could not be loaded: %s\n", name.c_str(), slot->outcome.failure.c_str());
    return slot->outcome;
}

void LoadableModule::setFolderForTesting(std::optional<std::filesystem::path> folder)
{
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    shared.folderForTesting = std::move(folder);
    // Callers already holding an old slot finish with it; later calls get new slots and load
    // again.
    shared.slots.clear();
}

}
