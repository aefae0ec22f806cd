/*
 * Checks the bundle file manager against a real data folder of its own. Each test gets a fresh
 * data folder, a resources folder named through an environment variable with a built-in config and
 * script, and a freshly reset shared manager. Tests lay out version folders under the library's
 * bundle home with install, then compare what the manager reports with what is on disk: the
 * highest and current versions, script paths, listings, clean-up and the temporary folders and
 * their modes. SetUp and TearDown both reset the shared manager, because a manager keeps the paths
 * it first worked out.
 */
#include "scriptbundle/NSFileManagerUtils.h"
#include "scriptbundle/RNFilesManager.h"
#include "platform/foundation/FileManager.h"
#include "tests/platform/foundation/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Missing parent folders are made first, so a test can write a deep path in one call; the file is
// truncated and written in binary, so content reads back byte for byte.
void writeFile(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string readFile(const fs::path& path)
{
    // A missing file fails the stream, the two iterators meet at once, and the result is an empty
    // string rather than an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The mode bits of a folder, read without following a link.
unsigned folderMode(const fs::path& path)
{
    // lstat, not stat, so a link standing where the folder should be fails the S_ISDIR check
    // instead of reporting its target's mode.
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << path;
    // Keeps the permission, setuid, setgid and sticky bits and drops the type bits, so the result
    // compares directly with 0700.
    return st.st_mode & 07777;
}

// Takes the vector by value and sorts the copy, because listings come back in directory order,
// which the filesystem does not fix.
std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// A data folder and a resources folder of the test's own, with a built-in bundle of the given
// version.
class RNFilesManagerTest : public ::testing::Test {
protected:
    // Order matters: the resources folder lives inside the data folder, and the environment
    // variable must name it before the reset and defaultManager, so the new shared manager looks
    // for built-in files there.
    void SetUp() override
    {
        data = std::make_unique<fnd::testing::ScopedDataFolder>();
        resources = fs::path(data->path()) / "resources";
        resourcesEnv = std::make_unique<fnd::testing::ScopedEnvironment>("CRATEMILL_RESOURCES", resources.string());
        setBuiltInVersion("2");
        writeFile(resources / "Corvane.jsbundle", "// built in\n");
        RNFilesManager::resetForTesting();
        files = RNFilesManager::defaultManager();
        // library and home come from the platform file manager, not from the bundle manager, so
        // the tests check the manager's paths against an independent value.
        library = fs::path(fnd::FileManager::defaultManager().libraryDirectory());
        home = library / "com.corvane";
    }

    // Releases the test's reference and resets the shared instance before the environment variable
    // and data folder go, undoing SetUp in reverse.
    void TearDown() override
    {
        files.reset();
        RNFilesManager::resetForTesting();
        resourcesEnv.reset();
        data.reset();
    }

    // The fixture's manager is kept across the cases of a table, so tests that change the built-in
    // version between cases rely on the config being read again at each lookup.
    void setBuiltInVersion(const std::string& version)
    {
        writeFile(resources / "Corvane.json", R"({"bundleV":")" + version + R"(","name":"built-in"})");
    }

    // An installed version directory with the files asked for.
    void install(const std::string& version, bool withConfig = true, bool withScript = true)
    {
        // The version folder is made even when both files are left out, so a test can have a
        // folder with no config or no script.
        fs::create_directories(home / version);
        if (withConfig)
            writeFile(home / version / "Corvane.json", R"({"bundleV":")" + version + R"(","extra":[1,2]})");
        if (withScript)
            writeFile(home / version / "Corvane.jsbundle", "// version " + version + "\n");
    }

    std::unique_ptr<fnd::testing::ScopedDataFolder> data;
    std::unique_ptr<fnd::testing::ScopedEnvironment> resourcesEnv;
    fs::path resources;
    fs::path library;
    fs::path home;
    // The shared instance from defaultManager; TearDown drops it before the reset.
    std::shared_ptr<RNFilesManager> files;
};

// Each case clears the bundle home and sets the built-in version. lastBundleVer is the highest
// folder name in numeric order, complete or not, while the current config stays built-in unless
// that highest version has both files and is strictly newer; a tie goes to the built-in bundle. In
// the dotted case 2.10 beats 2.8 and the built-in 2.9 because parts compare as numbers, 10 over 9,
// not as text.
TEST_F(RNFilesManagerTest, CurrentConfigIsTheHighestCompleteInstalledVersionWhenNewerThanTheBuiltInOne)
{
    struct Installed {
        std::string version;
        bool config { true };
        bool script { true };
    };
    struct Case {
        std::string name;
        std::string builtIn;
        std::vector<Installed> installed;
        std::optional<std::string> lastVersion;
        std::optional<std::string> current; // installed version expected to run; none: built-in
    };
    const std::vector<Case> cases {
        { "installed newer", "2", { { "3" } }, "3", "3" },
        { "equal versions", "2", { { "2" } }, "2", std::nullopt },
        { "built-in newer", "5", { { "3" } }, "3", std::nullopt },
        { "numeric order", "9", { { "10" } }, "10", "10" },
        { "dotted numeric order", "2.9", { { "2.10" }, { "2.8" } }, "2.10", "2.10" },
        { "highest lacks its script", "2", { { "9" }, { "10", true, false } }, "10", std::nullopt },
        { "highest lacks its config", "2", { { "9" }, { "10", false, true } }, "10", std::nullopt },
        { "nothing installed", "2", {}, std::nullopt, std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home);
        setBuiltInVersion(c.builtIn);
        for (auto& i : c.installed)
            install(i.version, i.config, i.script);

        // The config and script paths name files under the highest folder even when those files
        // are missing; only with no version folder at all are they empty.
        EXPECT_EQ(files->lastBundleVer(), c.lastVersion);
        if (c.lastVersion) {
            EXPECT_EQ(files->bundleConfigPath(), (home / *c.lastVersion / "Corvane.json").string());
            EXPECT_EQ(files->bundlePath(), (home / *c.lastVersion / "Corvane.jsbundle").string());
        } else {
            EXPECT_EQ(files->bundleConfigPath(), std::nullopt);
            EXPECT_EQ(files->bundlePath(), std::nullopt);
        }

        // The current config is the parsed file plus two added keys: isBuiltIn and bundlePath, the
        // script that goes with that config.
        auto current = files->currentBundleConfig();
        if (c.current) {
            std::string script = (home / *c.current / "Corvane.jsbundle").string();
            EXPECT_EQ(current, fnd::Value::dictionary({ { "bundleV", *c.current }, { "extra", fnd::Value::array({ 1, 2 }) },
                                   { "isBuiltIn", false }, { "bundlePath", script } }));
            EXPECT_EQ(files->currentBundlePath(), script);
        } else {
            std::string script = (resources / "Corvane.jsbundle").string();
            EXPECT_EQ(current, fnd::Value::dictionary({ { "bundleV", c.builtIn }, { "name", "built-in" },
                                   { "isBuiltIn", true }, { "bundlePath", script } }));
            EXPECT_EQ(files->currentBundlePath(), script);
        }
    }
}

// Three configs that fail in different ways: not JSON, JSON that is not an object, and an object
// without bundleV. Each leaves the built-in version 2 current although an installed 3 would
// otherwise be newer.
TEST_F(RNFilesManagerTest, AnUnreadableOrVersionlessInstalledConfigLeavesTheBuiltInBundleCurrent)
{
    for (std::string config : { std::string("{not json"), std::string(R"(["3"])"), std::string(R"({"name":"no version"})") }) {
        SCOPED_TRACE(config);
        fs::remove_all(home);
        install("3");
        // Replaces the config that install just wrote; the script beside it stays.
        writeFile(home / "3" / "Corvane.json", config);
        auto current = files->currentBundleConfig();
        EXPECT_EQ(current["isBuiltIn"], fnd::Value(true));
        EXPECT_EQ(current["bundleV"], fnd::Value("2"));
    }
}

TEST_F(RNFilesManagerTest, WhatStandsInTheWayOfAFolderOrFileIsDeleted)
{
    // A plain file named like the bundle home gives way to the folder.
    fs::create_directories(library);
    // The home path is taken by a plain file before the manager first asks for it.
    writeFile(home, "not a folder");
    EXPECT_EQ(files->homeDirectory(), home.string());
    EXPECT_TRUE(fs::is_directory(home));

    // A folder named like the config of the highest version is removed when the config is looked
    // up, and the built-in bundle runs.
    install("3", false, true);
    // The folder is given content, so removing it takes more than deleting one empty folder.
    fs::create_directories(home / "3" / "Corvane.json" / "inner");
    // Looking up the config removes the folder as a side effect and yields a null value; the
    // script next to it is untouched.
    EXPECT_TRUE(files->homeBundleConfig().isNull());
    EXPECT_FALSE(fs::exists(home / "3" / "Corvane.json"));
    EXPECT_EQ(files->currentBundleConfig()["isBuiltIn"], fnd::Value(true));
    EXPECT_TRUE(fs::exists(home / "3" / "Corvane.jsbundle"));

    // The checks themselves: each deletes the other kind of entry.
    fs::path folder = home / "a-folder";
    fs::path file = home / "a-file";
    fs::create_directories(folder / "inner");
    writeFile(file, "x");
    // Neither check is free of side effects: isFileExist on a folder deletes the folder and
    // isDirExist on a file deletes the file, and both then return false.
    EXPECT_FALSE(RNFilesManager::isFileExist(folder.string()));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(RNFilesManager::isDirExist(file.string()));
    EXPECT_FALSE(fs::exists(file));

    // Recreated with the right kinds, both checks pass; a path that is missing is false for both
    // and nothing is made.
    fs::create_directories(folder);
    writeFile(file, "x");
    EXPECT_TRUE(RNFilesManager::isDirExist(folder.string()));
    EXPECT_TRUE(RNFilesManager::isFileExist(file.string()));
    EXPECT_FALSE(RNFilesManager::isFileExist((home / "missing").string()));
    EXPECT_FALSE(RNFilesManager::isDirExist((home / "missing").string()));
}

// Only folders count as versions: the plain file named 3 is left out of the listing and of the
// highest-version choice, which stays 2. A missing folder lists as empty rather than failing.
TEST_F(RNFilesManagerTest, ListingNamesOnlyFolders)
{
    install("1");
    install("2");
    writeFile(home / "3", "a plain file is no version");
    EXPECT_EQ(sorted(RNFilesManager::listFilePath(home.string())), (std::vector<std::string> { "1", "2" }));
    EXPECT_TRUE(RNFilesManager::listFilePath((home / "missing").string()).empty());
    EXPECT_EQ(files->lastBundleVer(), "2");
}

// supersededVersions walks the listing in its given order with a running maximum, and each time a
// later name compares higher the old maximum joins the deleted list. On 1, 3, 2: the maximum is 1,
// then 3 overtakes so 1 goes, then 2 does not, so only 1 is deleted though 2 is also below 3.
// highestVersion is the final maximum, none on an empty listing.
TEST_F(RNFilesManagerTest, CleanUpDeletesEachRunningMaximumThatALaterNameOvertakes)
{
    struct Case {
        std::vector<std::string> listing;
        std::vector<std::string> deleted;
        std::optional<std::string> highest;
    };
    const std::vector<Case> cases {
        { { "1", "3", "2" }, { "1" }, "3" },
        { { "3", "1", "2" }, {}, "3" },
        { { "1", "2", "3" }, { "1", "2" }, "3" },
        { { "2", "1", "3" }, { "2" }, "3" },
        { { "9", "10", "2.5" }, { "9" }, "10" },
        { { "2.9", "2.10", "2.10.1" }, { "2.9", "2.10" }, "2.10.1" },
        { { "7" }, {}, "7" },
        { {}, {}, std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.listing));
        EXPECT_EQ(RNFilesManager::supersededVersions(c.listing), c.deleted);
        EXPECT_EQ(RNFilesManager::highestVersion(c.listing), c.highest);
    }
}

// Which folders go depends on the order the directory lists them in, so the expected result is
// computed from the same listing rather than written out.
TEST_F(RNFilesManagerTest, CleanUpOnDiskFollowsTheDirectoryListing)
{
    for (auto v : { "1", "3", "2", "10", "9" })
        install(v);
    // A plain file with the highest number is not listed, so it is neither a maximum nor deleted.
    writeFile(home / "11", "a plain file is left alone");
    auto listing = RNFilesManager::listFilePath(home.string());
    auto superseded = RNFilesManager::supersededVersions(listing);

    EXPECT_TRUE(files->cleanOldBundle());

    std::vector<std::string> expected;
    for (auto& name : listing) {
        if (std::find(superseded.begin(), superseded.end(), name) == superseded.end())
            expected.push_back(name);
    }
    EXPECT_EQ(sorted(RNFilesManager::listFilePath(home.string())), sorted(expected));
    EXPECT_TRUE(fs::exists(home / "10" / "Corvane.jsbundle")) << "the highest version always stays";
    EXPECT_TRUE(fs::is_regular_file(home / "11"));

    // With nothing installed there is nothing to do.
    fs::remove_all(home);
    EXPECT_TRUE(files->cleanOldBundle());
    EXPECT_TRUE(fs::is_directory(home));
}

TEST_F(RNFilesManagerTest, TemporaryFolders)
{
    // The temporary root is the platform temporary folder plus the bundle folder name; downloads
    // go under archives/<version> and unpacking under bundle.
    fs::path tmp = fs::path(fnd::FileManager::defaultManager().temporaryDirectory()) / "com.corvane";
    fs::path archives = tmp / "archives";
    EXPECT_EQ(files->tmpDirectory(), tmp.string());
    EXPECT_EQ(files->createTmpDirWithVer("7"), (archives / "7").string());
    EXPECT_TRUE(fs::is_directory(archives / "7"));

    // cleanUnzipTmpDir empties the unpack folder, leaves it in place empty and returns its path.
    writeFile(tmp / "bundle" / "old" / "Corvane.json", "{}");
    EXPECT_EQ(files->cleanUnzipTmpDir(), (tmp / "bundle").string());
    EXPECT_TRUE(fs::is_directory(tmp / "bundle"));
    EXPECT_TRUE(fs::is_empty(tmp / "bundle"));
    EXPECT_TRUE(fs::is_directory(archives / "7")) << "only the unpack folder is emptied";

    // A file standing where the version folder goes is replaced by the folder.
    writeFile(archives / "8", "x");
    files->createTmpDirWithVer("8");
    EXPECT_TRUE(fs::is_directory(archives / "8"));

    // Versions named like the fixed folders get folders of their own.
    for (const char* version : { "bundle", "archives" }) {
        SCOPED_TRACE(version);
        writeFile(archives / version / "a.zip", "archive");
        files->cleanUnzipTmpDir();
        EXPECT_EQ(readFile(archives / version / "a.zip"), "archive") << "cleaning the unpack folder keeps the downloads";
        EXPECT_EQ(files->createTmpDirWithVer(version), (archives / version).string());
        EXPECT_TRUE(fs::is_empty(tmp / "bundle"));
    }
}

TEST_F(RNFilesManagerTest, EveryFolderMadeIsOwnerOnlyAndNeverMadeThroughALink)
{
    // With umask 022, folders made with default modes would come out 0755, so 0700 below shows the
    // manager sets the modes itself.
    mode_t previous = ::umask(022);
    fs::path library = fnd::FileManager::defaultManager().libraryDirectory();
    fs::path tmp = fs::path(fnd::FileManager::defaultManager().temporaryDirectory()) / "com.corvane";
    // These three calls between them make every folder checked below.
    files->homeDirectory();
    files->createTmpDirWithVer("7");
    files->cleanUnzipTmpDir();
    for (auto& folder : { library / "com.corvane", tmp, tmp / "archives", tmp / "archives" / "7", tmp / "bundle" }) {
        SCOPED_TRACE(folder.string());
        EXPECT_EQ(folderMode(folder), 0700u);
    }

    // A wider folder left from before is narrowed when it is used again.
    fs::permissions(tmp / "archives" / "7", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    files->createTmpDirWithVer("7");
    EXPECT_EQ(folderMode(tmp / "archives" / "7"), 0700u);

    // A link standing where a folder goes is not followed: nothing is made or changed behind it.
    fs::path elsewhere = fs::path(data->path()) / "elsewhere";
    fs::create_directories(elsewhere);
    // The link's target gets group rights and stays empty; its mode must be unchanged afterwards,
    // showing neither a folder was made nor a mode set through the link.
    fs::permissions(elsewhere, fs::perms::owner_all | fs::perms::group_all);
    fs::create_directory_symlink(elsewhere, tmp / "archives" / "9");
    files->createTmpDirWithVer("9");
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_EQ(fs::status(elsewhere).permissions() & fs::perms::all, fs::perms::owner_all | fs::perms::group_all);
    ::umask(previous);
}

TEST_F(RNFilesManagerTest, PathsAreKeptForTheManagersLife)
{
    // A second data folder made after the manager has its paths does not change them; only a reset
    // and a fresh defaultManager pick up the new location.
    std::string first = files->homeDirectory();
    fnd::testing::ScopedDataFolder other;
    EXPECT_EQ(files->homeDirectory(), first);
    // The static library lookup also still gives the first folder until the reset.
    EXPECT_EQ(RNFilesManager::getLibraryDirectory(), library.string());

    RNFilesManager::resetForTesting();
    auto fresh = RNFilesManager::defaultManager();
    EXPECT_EQ(fresh->homeDirectory(), other.path() + "/Library/com.corvane");
    EXPECT_EQ(RNFilesManager::getLibraryDirectory(), other.path() + "/Library");
}

TEST_F(RNFilesManagerTest, DirectoryUtilities)
{
    // The extension match is case-sensitive and counts folders: b.ZIP, d.txt and the bare name zip
    // are out, while c.tar.zip and the folder e.zip are in.
    fs::path folder = fs::path(data->path()) / "listing";
    for (auto name : { "a.zip", "b.ZIP", "c.tar.zip", "d.txt", "zip" })
        writeFile(folder / name, "x");
    fs::create_directories(folder / "e.zip");
    EXPECT_EQ(sorted(NSFileManagerUtils::getFilenamelistOfType("zip", folder.string())),
        (std::vector<std::string> { "a.zip", "c.tar.zip", "e.zip" }));
    // A missing folder yields an empty list rather than failing.
    EXPECT_TRUE(NSFileManagerUtils::getFilenamelistOfType("zip", (folder / "missing").string()).empty());

    EXPECT_TRUE(NSFileManagerUtils::isFileExistAtPath((folder / "a.zip").string()));
    // isFileExistAtPath is true for a folder as well as a file.
    EXPECT_TRUE(NSFileManagerUtils::isFileExistAtPath((folder / "e.zip").string()));
    EXPECT_FALSE(NSFileManagerUtils::isFileExistAtPath((folder / "missing").string()));

    // All three paths come under the test's data folder, and the cache folder exists afterwards.
    EXPECT_EQ(NSFileManagerUtils::getCacheDirectory(), data->path() + "/Library/Caches");
    EXPECT_EQ(NSFileManagerUtils::getDocumentDirectory(), data->path() + "/Documents");
    EXPECT_EQ(NSFileManagerUtils::getLibraryDirectory(), data->path() + "/Library");
    EXPECT_TRUE(fs::is_directory(data->path() + "/Library/Caches"));
}

}
