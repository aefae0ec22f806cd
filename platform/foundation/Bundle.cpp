/*
 * Finds the resources folder on each call, from the environment or from the running executable's
 * location, and serves files from it. infoDictionary() caches the parsed Info.json under a mutex,
 * keyed by its path, parsing again only when that path changes, and returns a copy.
 * pathForResource() builds a relative name, refuses any that would leave the folder, and returns
 * the full path only when stat finds an entry there.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/StoreFile.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace fnd {

namespace {

std::optional<std::string> envValue(const char* name)
{
    const char* v = std::getenv(name);
    if (!v || !*v)
        return std::nullopt;
    return std::string(v);
}

std::string executableFolder()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // An empty string on failure, which makes the resources path "/resources".
    return ec ? std::string() : exe.parent_path().string();
}

// A relative path that stays inside the folder it is joined to.
bool isContained(std::string_view relative)
{
    if (relative.empty() || relative.front() == '/')
        return false;
    for (auto& part : std::filesystem::path(relative)) {
        // Compares whole path parts, so a name like "a..b" is still allowed.
        if (part == "..")
            return false;
    }
    return true;
}

}

struct Bundle::State {
    std::mutex mutex;
    std::string loadedFrom; // the Info.json path the cache holds
    Value info;
};

Bundle::Bundle()
    : m_state(std::make_unique<State>())
{
}

Bundle::~Bundle() = default;

Bundle& Bundle::mainBundle()
{
    static Bundle* bundle = new Bundle;
    return *bundle;
}

std::string Bundle::resourcePath() const
{
    if (auto fromEnv = envValue("CRATEMILL_RESOURCES"))
        return *fromEnv;
    return executableFolder() + "/resources";
}

Value Bundle::infoDictionary() const
{
    std::string path = resourcePath() + "/Info.json";
    Value info;
    {
        std::lock_guard lock(m_state->mutex);
        // Reloads only when the path differs; a file changed in place at the same path keeps its
        // cached contents.
        if (m_state->loadedFrom != path) {
            std::string text;
            std::optional<Value> parsed;
            if (StoreFile::read(path, text) == StoreFile::ReadResult::Read)
                parsed = Value::parseJson(text);
            // A missing or damaged file caches an empty dictionary too, so it is not read again
            // until the path changes.
            m_state->info = parsed && parsed->isDictionary() ? *parsed : Value::dictionary();
            m_state->loadedFrom = path;
        }
        info = m_state->info;
    }
    return info;
}

Value Bundle::objectForInfoDictionaryKey(std::string_view key) const
{
    return infoDictionary()[key];
}

std::optional<std::string> Bundle::pathForResource(std::string_view name, std::string_view type,
    std::string_view directory) const
{
    // Accepts "png" and ".png" alike.
    if (!type.empty() && type.front() == '.')
        type.remove_prefix(1);
    std::string file(name);
    if (!type.empty())
        file += "." + std::string(type);
    std::string relative = directory.empty() ? file : std::string(directory) + "/" + file;
    if (name.empty() || !isContained(relative))
        return std::nullopt;
    std::string full = resourcePath() + "/" + relative;
    struct stat st {};
    // Any kind of entry counts, a folder included.
    if (::stat(full.c_str(), &st) != 0)
        return std::nullopt;
    return full;
}

}
