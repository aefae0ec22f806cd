#include "platform/foundation/FileManager.h"

#include "platform/foundation/DataDirectory.h"
#include "tests/platform/foundation/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace fnd;
using fnd::testing::permissionsOf;
using fnd::testing::ScopedDataFolder;
using fnd::testing::ScopedEnvironment;

namespace {

class FileManagerTest : public ::testing::Test {
protected:
    ScopedDataFolder folder;
    FileManager& fm = FileManager::defaultManager();
    std::string at(const std::string& relative) const { return folder.path() + "/" + relative; }

    std::vector<std::string> sortedContents(const std::string& path)
    {
        auto names = fm.contentsOfDirectoryAtPath(path);
        EXPECT_TRUE(names.has_value()) << path;
        auto sorted = names.value_or(std::vector<std::string> {});
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
};

void expectError(const Error& error, std::int64_t code, const std::string& path)
{
    EXPECT_EQ(error.domain(), NSCocoaErrorDomain);
    EXPECT_EQ(error.code(), code);
    EXPECT_EQ(error.userInfo()[NSFilePathErrorKey].asString(), path);
}

}

TEST_F(FileManagerTest, CreatesDirectoriesWithAndWithoutIntermediates)
{
    Error error;
    EXPECT_FALSE(fm.createDirectoryAtPath(at("a/b/c"), false, &error));
    expectError(error, NSFileNoSuchFileError, at("a/b/c"));

    EXPECT_TRUE(fm.createDirectoryAtPath(at("a/b/c"), true, &error));
    bool isDirectory = false;
    EXPECT_TRUE(fm.fileExistsAtPath(at("a/b/c"), &isDirectory));
    EXPECT_TRUE(isDirectory);

    EXPECT_TRUE(fm.createDirectoryAtPath(at("a/b/c"), true));
    EXPECT_FALSE(fm.createDirectoryAtPath(at("a/b/c"), false, &error));
    expectError(error, NSFileWriteFileExistsError, at("a/b/c"));

    ASSERT_TRUE(fm.createFileAtPath(at("a/file"), Bytes { 1 }));
    EXPECT_FALSE(fm.createDirectoryAtPath(at("a/file"), true, &error));
    EXPECT_EQ(error.code(), NSFileWriteFileExistsError);
    EXPECT_FALSE(fm.createDirectoryAtPath(at("a/file/sub"), true, &error)) << "a file stands in the way";
}

TEST_F(FileManagerTest, FilesRoundTripAndListByName)
{
    Bytes bytes { 0, 255, 10, 13, 0 };
    ASSERT_TRUE(fm.createFileAtPath(at("blob.bin"), bytes));
    EXPECT_EQ(fm.contentsAtPath(at("blob.bin")), bytes);
    ASSERT_TRUE(fm.createFileAtPath(at("blob.bin"), Bytes { 7 }));
    EXPECT_EQ(fm.contentsAtPath(at("blob.bin")), Bytes { 7 });
    EXPECT_EQ(permissionsOf(at("blob.bin")), 0600u);

    bool isDirectory = true;
    EXPECT_TRUE(fm.fileExistsAtPath(at("blob.bin"), &isDirectory));
    EXPECT_FALSE(isDirectory);
    EXPECT_FALSE(fm.fileExistsAtPath(at("nothing"), &isDirectory));
    EXPECT_FALSE(fm.contentsAtPath(at("nothing")));
    EXPECT_FALSE(fm.contentsAtPath(folder.path())) << "a folder has no contents as a file";

    ASSERT_TRUE(fm.createDirectoryAtPath(at("dir"), false));
    ASSERT_TRUE(fm.createFileAtPath(at(".hidden"), {}));
    EXPECT_EQ(sortedContents(folder.path()), (std::vector<std::string> { ".hidden", "blob.bin", "dir" }));

    Error error;
    EXPECT_FALSE(fm.contentsOfDirectoryAtPath(at("nothing"), &error));
    expectError(error, NSFileReadNoSuchFileError, at("nothing"));

    Value attributes = fm.attributesOfItemAtPath(at("blob.bin"));
    EXPECT_EQ(attributes[NSFileType].asString(), "NSFileTypeRegular");
    EXPECT_EQ(attributes[NSFileSize].asInteger(), 1);
    EXPECT_EQ(fm.attributesOfItemAtPath(at("dir"))[NSFileType].asString(), "NSFileTypeDirectory");
    EXPECT_TRUE(fm.attributesOfItemAtPath(at("nothing"), &error).isNull());
    EXPECT_EQ(error.code(), NSFileReadNoSuchFileError);
}

TEST_F(FileManagerTest, RemoveMoveAndCopyReportMissingAndExistingPaths)
{
    ASSERT_TRUE(fm.createDirectoryAtPath(at("src/inner"), true));
    ASSERT_TRUE(fm.createFileAtPath(at("src/inner/f"), Bytes { 'x' }));
    std::filesystem::create_symlink("inner/f", at("src/link"));
    ASSERT_TRUE(fm.createFileAtPath(at("taken"), Bytes { 't' }));

    Error error;
    EXPECT_FALSE(fm.removeItemAtPath(at("nothing"), &error));
    expectError(error, NSFileNoSuchFileError, at("nothing"));
    EXPECT_FALSE(fm.moveItemAtPath(at("nothing"), at("x"), &error));
    expectError(error, NSFileNoSuchFileError, at("nothing"));
    EXPECT_FALSE(fm.copyItemAtPath(at("nothing"), at("x"), &error));
    EXPECT_EQ(error.code(), NSFileNoSuchFileError);

    EXPECT_FALSE(fm.moveItemAtPath(at("src"), at("taken"), &error));
    expectError(error, NSFileWriteFileExistsError, at("taken"));
    EXPECT_FALSE(fm.copyItemAtPath(at("src"), at("taken"), &error));
    EXPECT_EQ(error.code(), NSFileWriteFileExistsError);
    EXPECT_EQ(fm.contentsAtPath(at("taken")), Bytes { 't' }) << "a refused move or copy leaves the destination alone";

    ASSERT_TRUE(fm.copyItemAtPath(at("src"), at("copy"), &error)) << error.localizedDescription();
    EXPECT_EQ(fm.contentsAtPath(at("copy/inner/f")), Bytes { 'x' });
    EXPECT_TRUE(std::filesystem::is_symlink(at("copy/link")));
    EXPECT_EQ(std::filesystem::read_symlink(at("copy/link")), "inner/f");

    ASSERT_TRUE(fm.moveItemAtPath(at("src"), at("moved")));
    EXPECT_FALSE(fm.fileExistsAtPath(at("src")));
    EXPECT_EQ(fm.contentsAtPath(at("moved/inner/f")), Bytes { 'x' });

    ASSERT_TRUE(fm.removeItemAtPath(at("moved")));
    EXPECT_FALSE(fm.fileExistsAtPath(at("moved")));
    EXPECT_TRUE(fm.fileExistsAtPath(at("copy/inner/f"))) << "removing a copy's source leaves the copy";
}

TEST_F(FileManagerTest, StandardDirectoriesLiveInTheDataFolder)
{
    EXPECT_EQ(fm.libraryDirectory(), at("Library"));
    EXPECT_EQ(fm.cachesDirectory(), at("Library/Caches"));
    EXPECT_EQ(fm.documentsDirectory(), at("Documents"));
    EXPECT_EQ(fm.temporaryDirectory(), at("tmp"));
    for (const char* sub : { "Library", "Library/Caches", "Documents", "tmp" }) {
        bool isDirectory = false;
        EXPECT_TRUE(fm.fileExistsAtPath(at(sub), &isDirectory) && isDirectory) << sub;
        EXPECT_EQ(permissionsOf(at(sub)), 0700u) << sub;
    }
}

TEST(DataDirectoryTest, FollowsTheEnvironmentAndCreatesAPrivateFolder)
{
    ScopedDataFolder scratch;
    const std::string base = scratch.path();
    {
        ScopedEnvironment home("CRATEMILL_HOME", base + "/given/");
        EXPECT_EQ(DataDirectory::path(), base + "/given");
        EXPECT_EQ(fnd::testing::permissionsOf(base + "/given"), 0700u);
    }
    {
        ScopedEnvironment home("CRATEMILL_HOME", std::nullopt);
        ScopedEnvironment xdg("XDG_DATA_HOME", base + "/xdg");
        EXPECT_EQ(DataDirectory::path(), base + "/xdg/cratemill");
        EXPECT_EQ(fnd::testing::permissionsOf(base + "/xdg/cratemill"), 0700u);
    }
    {
        ScopedEnvironment home("CRATEMILL_HOME", std::nullopt);
        ScopedEnvironment xdg("XDG_DATA_HOME", "relative/ignored");
        ScopedEnvironment user("HOME", base + "/user");
        EXPECT_EQ(DataDirectory::path(), base + "/user/.local/share/cratemill");
        EXPECT_TRUE(std::filesystem::is_directory(base + "/user/.local/share/cratemill"));
    }
}

TEST(DataDirectoryTest, APrivateFolderIsNeverReachedThroughALink)
{
    ScopedDataFolder scratch;
    namespace fs = std::filesystem;
    for (const char* name : { "Keychain", "Reports", "Preferences", "Library" }) {
        SCOPED_TRACE(name);
        // Someone put a link to a folder of their choosing where the private folder goes.
        const std::string elsewhere = scratch.path() + "/elsewhere-" + name;
        fs::create_directory(elsewhere);
        fs::permissions(elsewhere, fs::perms(0755));
        std::ofstream(elsewhere + "/theirs") << "theirs";
        fs::create_directory_symlink(elsewhere, scratch.path() + "/" + name);

        std::string made = DataDirectory::subdirectory(name);
        EXPECT_EQ(made, scratch.path() + "/" + name);
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(made)));
        EXPECT_EQ(permissionsOf(made), 0700u);
        EXPECT_TRUE(fs::is_empty(made));
        EXPECT_EQ(permissionsOf(elsewhere), 0755u);
        EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
    }

    // A dangling link and a link to a file are replaced too; a plain file is left and refused.
    fs::create_symlink(scratch.path() + "/nowhere", scratch.path() + "/Dangling");
    EXPECT_TRUE(DataDirectory::makePrivateDirectory(scratch.path() + "/Dangling"));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(scratch.path() + "/Dangling")));
    EXPECT_FALSE(fs::exists(scratch.path() + "/nowhere"));
    std::ofstream(scratch.path() + "/plain") << "plain";
    fs::create_symlink(scratch.path() + "/plain", scratch.path() + "/ToFile");
    EXPECT_TRUE(DataDirectory::makePrivateDirectory(scratch.path() + "/ToFile"));
    EXPECT_TRUE(fs::is_regular_file(scratch.path() + "/plain"));
    EXPECT_FALSE(DataDirectory::makePrivateDirectory(scratch.path() + "/plain"));
    EXPECT_TRUE(fs::is_regular_file(scratch.path() + "/plain"));
}

TEST(TemporaryDirectoryTest, UsesOnlyAFolderOfThisUserThatIsNoLink)
{
    ScopedDataFolder scratch;
    const std::string base = scratch.path();
    ScopedEnvironment home("CRATEMILL_HOME", std::nullopt);
    ScopedEnvironment tmp("TMPDIR", base);
    const std::string expected = base + "/cratemill-" + std::to_string(geteuid());
    auto& fm = FileManager::defaultManager();

    EXPECT_EQ(fm.temporaryDirectory(), expected);
    EXPECT_EQ(fnd::testing::permissionsOf(expected), 0700u);

    // Someone replaced the folder with a link to a place of their choosing.
    std::filesystem::remove_all(expected);
    std::filesystem::create_directory(base + "/elsewhere");
    std::filesystem::create_directory_symlink(base + "/elsewhere", expected);
    std::string chosen = fm.temporaryDirectory();
    EXPECT_NE(chosen, expected);
    EXPECT_EQ(chosen.rfind(expected + "-", 0), 0u) << chosen;
    EXPECT_TRUE(std::filesystem::is_directory(chosen) && !std::filesystem::is_symlink(chosen));
    EXPECT_EQ(fnd::testing::permissionsOf(chosen), 0700u);
}
