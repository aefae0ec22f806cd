/*
 * Lists and tests paths through fnd::FileManager's default manager, and hands out the caches,
 * documents and library folders. Each folder is looked up through that manager on first need and
 * kept in one process-wide record. The record's mutex guards only reading and storing the kept
 * paths, so the lookups themselves run unlocked. resetForTesting() empties all three slots.
 */
#include "scriptbundle/NSFileManagerUtils.h"

#include "platform/foundation/FileManager.h"

#include <filesystem>
#include <functional>
#include <mutex>

namespace {

struct KeptFolders {
    std::mutex mutex;
    std::string caches;
    std::string documents;
    std::string library;
};

KeptFolders& keptFolders()
{
    // Allocated once and never deleted, so the record outlives static destructors that might still
    // ask for a folder.
    static KeptFolders* folders = new KeptFolders;
    return *folders;
}

std::string lookUpOnce(std::string KeptFolders::*slot, const std::function<std::string()>& lookUp)
{
    auto& folders = keptFolders();
    {
        std::lock_guard lock(folders.mutex);
        if (!(folders.*slot).empty())
            return folders.*slot;
    }
    // The lookup runs outside the lock, so a slow one does not block other callers. Two threads
    // may both look up; the first non-empty answer is stored, and each caller returns what it
    // found itself.
    std::string found = lookUp();
    std::lock_guard lock(folders.mutex);
    if ((folders.*slot).empty())
        folders.*slot = found;
    return found;
}

}

std::vector<std::string> NSFileManagerUtils::getFilenamelistOfType(const std::string& type, const std::string& dirPath)
{
    auto& fm = fnd::FileManager::defaultManager();
    std::vector<std::string> names;
    auto listing = fm.contentsOfDirectoryAtPath(dirPath);
    if (!listing)
        return names;
    for (auto& name : *listing) {
        auto dot = name.rfind('.');
        // An entry with no dot is skipped, and a name ending in "." matches only an empty type.
        if (dot == std::string::npos || name.compare(dot + 1, std::string::npos, type) != 0)
            continue;
        if (fm.fileExistsAtPath(dirPath + "/" + name))
            names.push_back(name);
    }
    return names;
}

bool NSFileManagerUtils::isFileExistAtPath(const std::string& path)
{
    return fnd::FileManager::defaultManager().fileExistsAtPath(path);
}

std::string NSFileManagerUtils::getCacheDirectory()
{
    return lookUpOnce(&KeptFolders::caches, [] { return fnd::FileManager::defaultManager().cachesDirectory(); });
}

std::string NSFileManagerUtils::getDocumentDirectory()
{
    return lookUpOnce(&KeptFolders::documents, [] { return fnd::FileManager::defaultManager().documentsDirectory(); });
}

std::string NSFileManagerUtils::getLibraryDirectory()
{
    return lookUpOnce(&KeptFolders::library, [] { return fnd::FileManager::defaultManager().libraryDirectory(); });
}

void NSFileManagerUtils::resetForTesting()
{
    auto& folders = keptFolders();
    std::lock_guard lock(folders.mutex);
    folders.caches.clear();
    folders.documents.clear();
    folders.library.clear();
}
