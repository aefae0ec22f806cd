#pragma once

#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Names of the script-bundle files (built-in ones in the resources folder, installed ones in
// each version directory of the bundle home).
inline constexpr const char* kRNBundleFolderName = "com.corvane";
inline constexpr const char* kRNBundleConfigName = "Corvane.json";
inline constexpr const char* kRNBundleScriptName = "Corvane.jsbundle";
inline constexpr const char* kRNUnzipFolderName = "bundle";
// The folder of tmp/com.corvane that holds one folder per version being downloaded, so that no
// version name can be taken for the unpack folder.
inline constexpr const char* kRNArchivesFolderName = "archives";

// The script bundle's folders: Library/com.corvane/<version>/ holds installed versions
// (Corvane.json, Corvane.jsbundle and their assets), tmp/com.corvane/archives/<version>/ the
// archives of a version being downloaded and tmp/com.corvane/bundle/ the unpack target of the hot
// update. Every folder made here is owner-only (0700) at every level and never made through a link.
// Decides which bundle runs: the highest installed version when it is complete and newer than
// the built-in one, else the built-in one.
//
// A bundle config is the dictionary of a Corvane.json plus "isBuiltIn" (bool) and "bundlePath"
// (the full path of its Corvane.jsbundle). Versions compare numerically ("10" > "9").
//
// Every answer is read from the file system at the moment of the call; file-system errors are
// not reported. No lock: usable from any thread.
class RNFilesManager {
public:
    static std::shared_ptr<RNFilesManager> defaultManager();
    // The next defaultManager() (and getLibraryDirectory()) looks its folders up again (tests
    // that switch data folders).
    static void resetForTesting();

    static std::string getLibraryDirectory();
    // True for a plain file; a directory standing at the path is deleted (false).
    static bool isFileExist(const std::string& path);
    // True for a directory; a plain file standing at the path is deleted (false).
    static bool isDirExist(const std::string& path);
    // The names of the directories directly inside the directory, in listing order.
    static std::vector<std::string> listFilePath(const std::string& directoryPath);

    // The highest name of a listing in version order (the first of equals); none when empty.
    static std::optional<std::string> highestVersion(const std::vector<std::string>& listing);
    // The names cleanOldBundle() deletes for a listing: each running maximum that a later name
    // overtakes. A lower name listed after a higher one stays.
    static std::vector<std::string> supersededVersions(const std::vector<std::string>& listing);

    // Library/com.corvane, created when missing.
    std::string homeDirectory();
    std::optional<std::string> lastBundleVer();
    std::optional<std::string> bundleConfigPath();
    std::optional<std::string> bundlePath();
    // tmp/com.corvane, created when missing.
    std::string tmpDirectory();

    fnd::Value appBundleConfig();
    // The config of lastBundleVer(); absent when it lacks either file or its JSON is unreadable.
    fnd::Value homeBundleConfig();
    fnd::Value currentBundleConfig();
    std::string currentBundlePath();

    // tmp/com.corvane/archives/<version>, created when missing.
    std::string createTmpDirWithVer(const std::string& version);
    // tmp/com.corvane/bundle, emptied.
    std::string cleanUnzipTmpDir();
    // Deletes the superseded installed versions (see supersededVersions()); always true.
    bool cleanOldBundle();

    RNFilesManager(const RNFilesManager&) = delete;
    RNFilesManager& operator=(const RNFilesManager&) = delete;

private:
    RNFilesManager() = default;
    static fnd::SharedInstance<RNFilesManager>& sharedSlot();

    std::mutex m_mutex;
    std::string m_libraryDirectory;
    std::string m_scratchDirectory;
};
