/*
 * Lays out the script bundle's folders and chooses which bundle runs, working directly on the file
 * system at every call. Path helpers such as homeDirectory and tmpDirectory, and the folders under
 * them, go through ensureDirectory, which first clears a plain file from the target and then makes
 * the folders. The two base folders are looked up once per manager under m_mutex. Version choice
 * lists the home folder's directories and picks the numerically highest. currentBundleConfig()
 * prefers that version over the built-in config only when both its files exist and its bundleV is
 * higher. isFileExist and isDirExist delete any item of the other kind they find.
 */
#include "scriptbundle/RNFilesManager.h"

#include "scriptbundle/NSFileManagerUtils.h"
#include "scriptbundle/detail/PrivateFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/StringUtils.h"

#include <sys/stat.h>

namespace {

enum class Kind { None, File, Directory, Other };

// stat follows links, so a link to a directory counts as Directory. A path stat cannot reach is
// None, and sockets, devices and pipes are Other.
Kind kindAt(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Kind::None;
    if (S_ISREG(st.st_mode))
        return Kind::File;
    if (S_ISDIR(st.st_mode))
        return Kind::Directory;
    return Kind::Other;
}

bool isLower(const std::string& a, const std::string& b)
{
    return fnd::numericCompare(a, b) < 0;
}

// base/relative, made owner-only at every level when missing; a file standing there is deleted first.
std::string ensureDirectory(const std::string& base, const std::string& relative)
{
    std::string path = base + "/" + relative;
    // The result is ignored: the call is made only for its removal of a plain file at the path.
    RNFilesManager::isDirExist(path);
    scriptbundle::detail::makePrivateFolders(base, relative);
    return path;
}

// The dictionary of a config file plus "isBuiltIn" and "bundlePath"; absent when unreadable.
fnd::Value readConfig(const std::string& configPath, bool isBuiltIn, const std::string& scriptPath)
{
    auto bytes = fnd::FileManager::defaultManager().contentsAtPath(configPath);
    if (!bytes)
        return {};
    auto parsed = fnd::Value::parseJson(std::string(bytes->begin(), bytes->end()));
    if (!parsed || !parsed->isDictionary())
        return {};
    // These overwrite any "isBuiltIn" or "bundlePath" the file itself carries.
    parsed->set("isBuiltIn", isBuiltIn);
    parsed->set("bundlePath", scriptPath);
    return *parsed;
}

}

fnd::SharedInstance<RNFilesManager>& RNFilesManager::sharedSlot()
{
    static auto* slot = new fnd::SharedInstance<RNFilesManager>([] { return std::shared_ptr<RNFilesManager>(new RNFilesManager); });
    return *slot;
}

std::shared_ptr<RNFilesManager> RNFilesManager::defaultManager()
{
    return sharedSlot().get();
}

void RNFilesManager::resetForTesting()
{
    // Clearing the folder record too makes the new manager's first homeDirectory() look the
    // library folder up again.
    sharedSlot().reset();
    NSFileManagerUtils::resetForTesting();
}

std::string RNFilesManager::getLibraryDirectory()
{
    return NSFileManagerUtils::getLibraryDirectory();
}

bool RNFilesManager::isFileExist(const std::string& path)
{
    switch (kindAt(path)) {
    case Kind::File:
        return true;
    case Kind::Directory:
        fnd::FileManager::defaultManager().removeItemAtPath(path);
        return false;
    // Nothing is deleted for a missing path or an Other kind.
    default:
        return false;
    }
}

bool RNFilesManager::isDirExist(const std::string& path)
{
    switch (kindAt(path)) {
    case Kind::Directory:
        return true;
    case Kind::File:
        fnd::FileManager::defaultManager().removeItemAtPath(path);
        return false;
    default:
        return false;
    }
}

std::vector<std::string> RNFilesManager::listFilePath(const std::string& directoryPath)
{
    std::vector<std::string> names;
    auto listing = fnd::FileManager::defaultManager().contentsOfDirectoryAtPath(directoryPath);
    if (!listing)
        return names;
    for (auto& name : *listing) {
        if (kindAt(directoryPath + "/" + name) == Kind::Directory)
            names.push_back(name);
    }
    return names;
}

std::optional<std::string> RNFilesManager::highestVersion(const std::vector<std::string>& listing)
{
    if (listing.empty())
        return std::nullopt;
    std::string kept = listing.front();
    // Because the comparison is strict, the earliest of equal names is kept: ["9", "10", "10"]
    // yields the first "10".
    for (auto& name : listing) {
        if (isLower(kept, name))
            kept = name;
    }
    return kept;
}

std::vector<std::string> RNFilesManager::supersededVersions(const std::vector<std::string>& listing)
{
    std::vector<std::string> superseded;
    if (listing.empty())
        return superseded;
    std::string maximum = listing.front();
    // Trace ["3", "10", "2", "11"]: "10" overtakes "3" and "11" overtakes "10", giving ["3",
    // "10"]. "2" is never a running maximum and stays, as does "11".
    for (auto& name : listing) {
        if (isLower(maximum, name)) {
            superseded.push_back(maximum);
            maximum = name;
        }
    }
    return superseded;
}

std::string RNFilesManager::homeDirectory()
{
    std::string library;
    {
        // Only the lookup is locked. The folder itself is re-ensured on every call, so a deleted
        // home comes back.
        std::lock_guard lock(m_mutex);
        if (m_libraryDirectory.empty())
            m_libraryDirectory = getLibraryDirectory();
        library = m_libraryDirectory;
    }
    return ensureDirectory(library, kRNBundleFolderName);
}

std::optional<std::string> RNFilesManager::lastBundleVer()
{
    return highestVersion(listFilePath(homeDirectory()));
}

std::optional<std::string> RNFilesManager::bundleConfigPath()
{
    auto version = lastBundleVer();
    if (!version)
        return std::nullopt;
    return homeDirectory() + "/" + *version + "/" + kRNBundleConfigName;
}

std::optional<std::string> RNFilesManager::bundlePath()
{
    auto version = lastBundleVer();
    if (!version)
        return std::nullopt;
    return homeDirectory() + "/" + *version + "/" + kRNBundleScriptName;
}

std::string RNFilesManager::tmpDirectory()
{
    std::string scratch;
    {
        std::lock_guard lock(m_mutex);
        if (m_scratchDirectory.empty())
            m_scratchDirectory = fnd::FileManager::defaultManager().temporaryDirectory();
        scratch = m_scratchDirectory;
    }
    return ensureDirectory(scratch, kRNBundleFolderName);
}

fnd::Value RNFilesManager::appBundleConfig()
{
    auto& bundle = fnd::Bundle::mainBundle();
    std::string resources = bundle.resourcePath();
    // Without the named resource, the path falls back to the resources folder plus the standard
    // file name, so a path is always produced.
    std::string configPath = bundle.pathForResource("Corvane", "json").value_or(resources + "/" + kRNBundleConfigName);
    std::string scriptPath = bundle.pathForResource("Corvane", "jsbundle").value_or(resources + "/" + kRNBundleScriptName);
    fnd::Value config = readConfig(configPath, true, scriptPath);
    if (config.isDictionary())
        return config;
    // The built-in files ship with the application; should they be damaged, the config still
    // says where the built-in bundle is.
    return fnd::Value::dictionary({ { "isBuiltIn", true }, { "bundlePath", scriptPath } });
}

fnd::Value RNFilesManager::homeBundleConfig()
{
    // bundleConfigPath() and bundlePath() each list the home folder separately, so a version
    // installed between the two calls could make them name different versions.
    auto configPath = bundleConfigPath();
    auto scriptPath = bundlePath();
    if (!configPath || !scriptPath)
        return {};
    // isFileExist also deletes a directory standing where either file should be.
    if (!isFileExist(*configPath) || !isFileExist(*scriptPath))
        return {};
    return readConfig(*configPath, false, *scriptPath);
}

fnd::Value RNFilesManager::currentBundleConfig()
{
    fnd::Value builtIn = appBundleConfig();
    fnd::Value installed = homeBundleConfig();
    // A missing or non-dictionary installed config, or one without bundleV, falls back to the
    // built-in one. Equal versions also keep the built-in one, since isLower is strict.
    if (installed.isDictionary() && !installed["bundleV"].isNull()
        && isLower(builtIn["bundleV"].stringValue(), installed["bundleV"].stringValue()))
        return installed;
    return builtIn;
}

std::string RNFilesManager::currentBundlePath()
{
    return currentBundleConfig()["bundlePath"].stringValue();
}

std::string RNFilesManager::createTmpDirWithVer(const std::string& version)
{
    std::string tmp = tmpDirectory();
    // Ensuring "archives" on its own first lets ensureDirectory clear a plain file standing at
    // that level as well, since it only checks the final path.
    ensureDirectory(tmp, kRNArchivesFolderName);
    return ensureDirectory(tmp, std::string(kRNArchivesFolderName) + "/" + version);
}

std::string RNFilesManager::cleanUnzipTmpDir()
{
    std::string tmp = tmpDirectory();
    // The unpack folder is deleted and remade so that no file of an earlier unpack remains in it.
    fnd::FileManager::defaultManager().removeItemAtPath(tmp + "/" + kRNUnzipFolderName);
    return ensureDirectory(tmp, kRNUnzipFolderName);
}

bool RNFilesManager::cleanOldBundle()
{
    std::string home = homeDirectory();
    for (auto& version : supersededVersions(listFilePath(home)))
        fnd::FileManager::defaultManager().removeItemAtPath(home + "/" + version);
    return true;
}
