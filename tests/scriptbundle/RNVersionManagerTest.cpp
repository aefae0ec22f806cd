/*
 * Tests the hot-update path at three levels: the zip unpacker alone, the version manager against
 * an HTTPS loopback server, and the periodic update schedule under a virtual clock. The version
 * manager tests route a query reply and archives named by their digest, call checkBundleUpgrade,
 * run virtual time and the main run loop until the run ends and background work drains, then
 * inspect the bundle home and the temporary archives and unpack folders. Archives are built with
 * minizip, so each test controls entry names, Unix modes, compression and damaged bytes. Shared
 * singletons are reset in SetUp and TearDown, so each test starts from a fresh manager and data
 * folder.
 */
#include "core/QVGlobalData.h"
#include "scriptbundle/RNFilesManager.h"
#include "scriptbundle/RNUpdateSchedule.h"
#include "scriptbundle/RNVersionManager.h"
#include "scriptbundle/RNZipArchive.h"
#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/FileManager.h"
#include "platform/net/SessionManager.h"
#include "platform/net/TLSSettings.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Scheduler.h"
#include "tests/platform/foundation/ScopedEnvironment.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The path the manager queries for an offered version; tests route or hold it to choose the reply.
constexpr const char* kQueryPath = "/api/react/config/query";

void writeFile(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every entry below the folder, files and folders alike, relative and sorted; the error_code
// overload makes a missing folder list as empty instead of throwing, which tests use to show
// nothing was made.
std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& entry : fs::recursive_directory_iterator(folder, ec))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

struct ZipEntry {
    std::string name;
    std::string content;
    unsigned unixMode { 0 }; // with the file type bits; 0: none recorded
    bool stored { false };   // kept as it is instead of compressed
};

// A zip archive made with minizip, as bytes.
std::string makeZip(const std::vector<ZipEntry>& entries, const fs::path& scratch)
{
    // Goes through a scratch file because zipOpen64 takes a path; the file is read back and
    // removed, so only the bytes remain.
    fs::path file = scratch / "scratch.zip";
    fs::create_directories(scratch);
    zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    EXPECT_TRUE(zip);
    for (auto& e : entries) {
        zip_fileinfo info {};
        // The Unix mode, type bits included, goes in the high 16 bits of the external attributes,
        // where zip readers look for it when the made-by host is Unix.
        info.external_fa = static_cast<uLong>(e.unixMode) << 16;
        // High byte 3 marks a Unix host and low byte 20 is format version 2.0; with no mode, host
        // 0 leaves the attributes without Unix meaning.
        uLong madeBy = e.unixMode ? (3u << 8) | 20u : 20u;
        // Method 0 stores the bytes verbatim, which tests rely on to find and change a byte of
        // content; -MAX_WBITS asks for raw deflate as zip requires.
        EXPECT_EQ(zipOpenNewFileInZip4(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, e.stored ? 0 : Z_DEFLATED,
                      Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, 0),
            ZIP_OK);
        // Empty entries, such as folder names ending in a slash, get no write call.
        if (!e.content.empty()) {
            EXPECT_EQ(zipWriteInFileInZip(zip, e.content.data(), static_cast<unsigned>(e.content.size())), ZIP_OK);
        }
        EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
    std::string bytes = readFile(file);
    fs::remove(file);
    return bytes;
}

std::string upper(std::string text)
{
    // Goes through unsigned char because toupper on a negative char value is undefined.
    for (auto& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// ---------------------------------------------------------------------------------------------
// The unpacker on its own.

class RNZipArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = std::make_unique<fnd::testing::ScopedDataFolder>();
        root = fs::path(data->path());
        // The destination sits two levels down, so ../escape would land in root/out and a deeper
        // climb in root; the tests look in both.
        destination = root / "out" / "bundle";
        fs::create_directories(destination);
    }
    // Each call rewrites archive.zip and unpacks into the same destination, so later calls unpack
    // over what earlier ones left.
    bool unzip(const std::vector<ZipEntry>& entries)
    {
        writeFile(root / "archive.zip", makeZip(entries, root / "scratch"));
        return RNZipArchive::unzipFileAtPath((root / "archive.zip").string(), destination.string());
    }
    std::unique_ptr<fnd::testing::ScopedDataFolder> data;
    fs::path root;
    fs::path destination;
};

TEST_F(RNZipArchiveTest, UnpacksFilesAndFoldersReplacingFilesOfTheSameName)
{
    // The existing config is longer than the new one, so a file written in place without
    // truncation would keep a tail; the exact read-back rules that out.
    writeFile(destination / "Corvane.json", "older and longer content");
    // Folders come both from the explicit assets/ entry and from the parent of logo.png, the ./
    // prefix is dropped from the script's name, and an empty entry still makes an empty file.
    ASSERT_TRUE(unzip({
        { "Corvane.json", R"({"bundleV":"7"})" },
        { "assets/", "" },
        { "assets/images/logo.png", std::string("\x89PNG\0\x01\x02", 7) },
        { "./Corvane.jsbundle", "// script" },
        { "empty.txt", "" },
    }));
    EXPECT_EQ(namesIn(destination), (std::vector<std::string> { "Corvane.jsbundle", "Corvane.json", "assets", "assets/images",
                                        "assets/images/logo.png", "empty.txt" }));
    EXPECT_EQ(readFile(destination / "Corvane.json"), R"({"bundleV":"7"})");
    // Binary content with an embedded zero byte must come through whole, hence the explicit
    // length.
    EXPECT_EQ(readFile(destination / "assets/images/logo.png"), std::string("\x89PNG\0\x01\x02", 7));
    // Unpacked files come out owner read and write only.
    EXPECT_EQ(fs::status(destination / "Corvane.json").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(RNZipArchiveTest, FoldersAreOwnerOnlyAtEveryLevelAndNeverEnteredThroughALink)
{
    // With umask 022 default folders would be 0755; every level must be 0700, including
    // assets/icons and fonts, which no entry names on its own.
    mode_t previous = ::umask(022);
    ASSERT_TRUE(unzip({ { "assets/", "" }, { "assets/icons/small/a.png", "a" }, { "fonts/cjk/f.ttf", "f" } }));
    for (const char* folder : { "assets", "assets/icons", "assets/icons/small", "fonts", "fonts/cjk" }) {
        SCOPED_TRACE(folder);
        struct stat st {};
        ASSERT_EQ(::lstat((destination / folder).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }

    // A folder of the archive that stands as a link in the destination is not written through.
    fs::path elsewhere = root / "elsewhere";
    fs::create_directories(elsewhere);
    // An entry below the linked folder fails the whole archive whether it needs a new subfolder
    // there or lands straight in it, and nothing appears at the target.
    fs::create_directory_symlink(elsewhere, destination / "linked");
    EXPECT_FALSE(unzip({ { "linked/inner/b.txt", "b" } }));
    EXPECT_FALSE(unzip({ { "linked/c.txt", "c" } }));
    EXPECT_TRUE(fs::is_empty(elsewhere));
    ::umask(previous);
}

// Each bad entry follows a good one, so an unpacker that stopped at the first bad entry would
// still leave the config behind and fail the emptiness check.
TEST_F(RNZipArchiveTest, EntriesThatLeaveTheFolderRefuseTheWholeArchive)
{
    struct Case {
        std::string name;
        ZipEntry entry;
    };
    const std::vector<Case> cases {
        { "parent", { "../escape.txt", "x" } },
        { "deeper parent", { "assets/../../escape.txt", "x" } },
        { "parent folder", { "../escape/", "" } },
        { "absolute", { (root / "escape.txt").string(), "x" } },
        { "symbolic link", { "link", (root / "escape.txt").string(), S_IFLNK | 0777 } },
        { "pipe", { "pipe", "", S_IFIFO | 0600 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The destination is recreated empty for each case, so anything found in it came from that
        // case.
        fs::remove_all(destination);
        fs::create_directories(destination);
        EXPECT_FALSE(unzip({ { "Corvane.json", "{}" }, c.entry, { "z.txt", "z" } }));
        EXPECT_TRUE(namesIn(destination).empty()) << "names are checked before anything is written";
        EXPECT_FALSE(fs::exists(root / "escape.txt"));
        EXPECT_FALSE(fs::exists(root / "out" / "escape.txt"));
        EXPECT_FALSE(fs::exists(root / "out" / "escape"));
    }
    // A regular file recorded with Unix permissions is fine.
    EXPECT_TRUE(unzip({ { "plain.txt", "x", S_IFREG | 0644 } }));
}

TEST_F(RNZipArchiveTest, DamagedArchivesFail)
{
    writeFile(root / "not.zip", "this is not a zip archive");
    EXPECT_FALSE(RNZipArchive::unzipFileAtPath((root / "not.zip").string(), destination.string()));
    EXPECT_FALSE(RNZipArchive::unzipFileAtPath((root / "missing.zip").string(), destination.string()));

    // Cut short: the end of the archive (its directory) is missing.
    std::string whole = makeZip({ { "a.txt", std::string(5000, 'a') } }, root / "scratch");
    writeFile(root / "cut.zip", whole.substr(0, whole.size() / 2));
    EXPECT_FALSE(RNZipArchive::unzipFileAtPath((root / "cut.zip").string(), destination.string()));

    // Damaged content: a changed byte inside the stored data fails the entry's CRC.
    std::string archive = makeZip({ { "b.txt", std::string(64, 'b'), 0, true } }, root / "scratch");
    auto at = archive.find(std::string(64, 'b'));
    ASSERT_NE(at, std::string::npos);
    archive[at + 10] = 'c';
    writeFile(root / "flipped.zip", archive);
    EXPECT_FALSE(RNZipArchive::unzipFileAtPath((root / "flipped.zip").string(), destination.string()));
}

TEST_F(RNZipArchiveTest, UnpackingOverAnEarlierVersionLeavesWholeFilesAndNoTemporaryOnesEvenWhenAnEntryFails)
{
    // The first unpack lays down a version with a 3000-byte script.
    ASSERT_TRUE(unzip({ { "Corvane.json", R"({"bundleV":"7"})" }, { "Corvane.jsbundle", std::string(3000, 'o') },
        { "assets/logo.png", "old logo" } }));

    // The script's data is damaged: its CRC fails once the whole entry has been read.
    std::string damaged = makeZip({ { "Corvane.json", R"({"bundleV":"8"})" }, { "Corvane.jsbundle", std::string(5000, 'n'), 0, true },
                                      { "assets/logo.png", "new logo" } },
        root / "scratch");
    auto at = damaged.find(std::string(5000, 'n'));
    ASSERT_NE(at, std::string::npos);
    damaged[at + 4000] = 'x';
    writeFile(root / "damaged.zip", damaged);
    EXPECT_FALSE(RNZipArchive::unzipFileAtPath((root / "damaged.zip").string(), destination.string()));
    const std::vector<std::string> names { "Corvane.jsbundle", "Corvane.json", "assets", "assets/logo.png" };
    EXPECT_EQ(namesIn(destination), names) << "no temporary file stays behind";
    // Entries before the damaged one stay applied and the one after it is never reached, so the
    // folder can hold a mix of versions after a failure.
    EXPECT_EQ(readFile(destination / "Corvane.json"), R"({"bundleV":"8"})") << "the entry before the damaged one is in place";
    EXPECT_TRUE(readFile(destination / "Corvane.jsbundle") == std::string(3000, 'o')) << "the earlier script stays whole";
    EXPECT_EQ(readFile(destination / "assets/logo.png"), "old logo");

    // A good archive afterwards replaces all three files with the same names; the shorter script
    // replacing the longer one must keep no tail.
    ASSERT_TRUE(unzip({ { "Corvane.json", R"({"bundleV":"9"})" }, { "Corvane.jsbundle", std::string(2000, 'm') },
        { "assets/logo.png", "newest logo" } }));
    EXPECT_EQ(namesIn(destination), names);
    EXPECT_TRUE(readFile(destination / "Corvane.jsbundle") == std::string(2000, 'm'));
    EXPECT_EQ(readFile(destination / "assets/logo.png"), "newest logo");
    EXPECT_EQ(fs::status(destination / "Corvane.jsbundle").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(RNZipArchiveTest, AFileTakesThePlaceOfALinkButNeverOfAFolder)
{
    // A link where a file goes is replaced by the file; what it pointed at stays as it was.
    writeFile(root / "elsewhere.txt", "outside");
    // A link stands where the config goes and points at a file outside the destination.
    fs::create_symlink(root / "elsewhere.txt", destination / "Corvane.json");
    ASSERT_TRUE(unzip({ { "Corvane.json", R"({"bundleV":"8"})" } }));
    EXPECT_FALSE(fs::is_symlink(destination / "Corvane.json"));
    EXPECT_EQ(readFile(destination / "Corvane.json"), R"({"bundleV":"8"})");
    EXPECT_EQ(readFile(root / "elsewhere.txt"), "outside");

    // A folder where a file goes fails the archive and stays whole.
    writeFile(destination / "Corvane.jsbundle" / "kept.txt", "kept");
    // The folder at the script's path fails the whole archive; neither the folder nor what is
    // inside it is removed.
    EXPECT_FALSE(unzip({ { "Corvane.jsbundle", "// script" } }));
    EXPECT_EQ(readFile(destination / "Corvane.jsbundle" / "kept.txt"), "kept");
    // The config written in the first part stays a regular file.
    EXPECT_EQ(namesIn(destination), (std::vector<std::string> { "Corvane.jsbundle", "Corvane.jsbundle/kept.txt", "Corvane.json" }));
}

// ---------------------------------------------------------------------------------------------
// The hot update against an HTTPS loopback server.

class RNVersionManagerTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        // The clock fixture is set up before anything that might schedule work.
        VirtualClockFixture::SetUp();
        data = std::make_unique<fnd::testing::ScopedDataFolder>();
        root = fs::path(data->path());
        server = std::make_unique<LoopbackServer>(LoopbackServer::Scheme::HTTPS);
        // The server's certificate authority is handed to the networking layer before the manager
        // exists, so HTTPS to the loopback server is accepted.
        net::TLSSettings::setCertificateAuthorityFile(server->certificate()->authorityFile());
        // The built-in bundle of this test is version 1.
        fs::path resources = root / "resources";
        // Info.json is copied from the source tree so that the application's global data, its
        // version among it, reads as it would in the application.
        writeFile(resources / "Info.json", readFile(fs::path(CRATEMILL_SOURCE_DIR) / "resources" / "Info.json"));
        writeFile(resources / "Corvane.json", R"({"bundleV":"1"})");
        writeFile(resources / "Corvane.jsbundle", "// built in");
        resourcesEnv = std::make_unique<fnd::testing::ScopedEnvironment>("CRATEMILL_RESOURCES", resources.string());
        hostEnv = std::make_unique<fnd::testing::ScopedEnvironment>("CRATEMILL_API_BASE_URL", server->baseURL());
        // The resets come after the environment variables are set, so the new singletons read the
        // test's resources folder and server URL.
        QVGlobalData::resetForTesting();
        RNFilesManager::resetForTesting();
        RNVersionManager::resetForTesting();
        manager = RNVersionManager::defaultManager();
        home = fs::path(fnd::FileManager::defaultManager().libraryDirectory()) / "com.corvane";
        tmp = fs::path(fnd::FileManager::defaultManager().temporaryDirectory()) / "com.corvane";
    }

    void TearDown() override
    {
        // Draining first means no background work or main-loop task touches the manager, server or
        // folders while they are torn down; the rest undoes SetUp in reverse, clearing the
        // certificate authority once the server is gone.
        drain();
        manager.reset();
        RNVersionManager::resetForTesting();
        RNFilesManager::resetForTesting();
        QVGlobalData::resetForTesting();
        server.reset();
        net::TLSSettings::setCertificateAuthorityFile(std::nullopt);
        hostEnv.reset();
        resourcesEnv.reset();
        data.reset();
        VirtualClockFixture::TearDown();
    }

    void drain()
    {
        // Runs virtual time until no background work is pending, up to 600 seconds, then empties
        // the main run loop where completions are delivered.
        runUntil([] { return dispatch::BackgroundWork::pending() == 0; }, 600);
        dispatch::RunLoop::main().runUntilIdle();
    }

    // Serves the archive under its digest's name (or another name) and returns its URL.
    std::string publish(const std::string& archive, std::optional<std::string> name = std::nullopt)
    {
        // The default name is the archive's Digest::md5 text plus .zip, the name the manager
        // checks the content against; passing a name lets a test serve a mismatch.
        std::string file = name.value_or(fnd::Digest::md5(archive) + ".zip");
        server->route("GET", "/files/" + file, LoopbackServer::Reply::text(archive, "application/zip"));
        // baseURL ends in a slash, as this concatenation assumes.
        return server->baseURL() + "files/" + file;
    }

    std::string bundleArchive(const std::string& version, std::vector<ZipEntry> more = {})
    {
        // A minimal installable archive: a config whose bundleV is the offered version and a
        // script, plus any extra entries.
        std::vector<ZipEntry> entries { { "Corvane.json", R"({"bundleV":")" + version + R"("})" },
            { "Corvane.jsbundle", "// bundle " + version } };
        entries.insert(entries.end(), more.begin(), more.end());
        return makeZip(entries, root / "scratch");
    }

    void offer(fnd::Value data)
    {
        // Code defaults to 200, the value the manager takes as success; each call sets the reply
        // for later queries.
        if (!data.contains("code"))
            data.set("code", 200);
        server->route("GET", kQueryPath, LoopbackServer::Reply::json(fnd::Value::dictionary({ { "data", data } }).dump()));
    }

    fnd::Value update(const std::string& version, const std::string& bundleURL, std::optional<fnd::Value> assets = std::nullopt)
    {
        auto data = fnd::Value::dictionary({ { "update", true }, { "bundleV", version }, { "bundleUrl", bundleURL } });
        // Assets are left out altogether when not given.
        if (assets)
            data.set("assets", *assets);
        return data;
    }

    // One run from the main thread, to its end.
    void check()
    {
        // Starts a run from the test's thread, waits in virtual time for isChecking to clear, then
        // drains so any trailing clean-up finishes before the test looks at disk.
        manager->checkBundleUpgrade();
        EXPECT_TRUE(runUntil([&] { return !manager->isChecking(); }, 600));
        drain();
        EXPECT_FALSE(manager->isChecking());
    }

    std::size_t fileRequests() const
    {
        std::size_t count = 0;
        // Counts requests whose path starts with /files/, the archive downloads, over the server's
        // whole history, so tests compare a before and after count.
        for (auto& r : server->requests())
            count += r.path.rfind("/files/", 0) == 0;
        return count;
    }

    void installVersion5()
    {
        // A complete version 5, newer than the built-in 1, so a failed update can be seen to leave
        // it current.
        writeFile(home / "5" / "Corvane.json", R"({"bundleV":"5"})");
        writeFile(home / "5" / "Corvane.jsbundle", "// installed 5");
    }
    void expectVersion5Untouched()
    {
        // Nothing else may be under the bundle home: a failed run must not leave even an empty
        // version 7 folder.
        EXPECT_EQ(namesIn(home), (std::vector<std::string> { "5", "5/Corvane.jsbundle", "5/Corvane.json" }));
        EXPECT_EQ(readFile(home / "5" / "Corvane.jsbundle"), "// installed 5");
        EXPECT_EQ(RNFilesManager::defaultManager()->currentBundleConfig()["bundleV"], fnd::Value("5"));
    }

    std::unique_ptr<fnd::testing::ScopedDataFolder> data;
    std::unique_ptr<fnd::testing::ScopedEnvironment> resourcesEnv;
    std::unique_ptr<fnd::testing::ScopedEnvironment> hostEnv;
    std::unique_ptr<LoopbackServer> server;
    std::shared_ptr<RNVersionManager> manager;
    fs::path root;
    fs::path home;
    fs::path tmp;
};

TEST_F(RNVersionManagerTest, QueryCarriesTheCurrentVersionAndRepliesWithoutAnUpdateEndTheRun)
{
    struct Case {
        std::string name;
        LoopbackServer::Reply reply;
    };
    // Each reply must end the run before any download, including the HTTP 500 whose body offers an
    // update.
    const std::vector<Case> cases {
        { "update false", LoopbackServer::Reply::json(R"({"data":{"code":200,"update":false,"bundleV":"7","bundleUrl":"x"}})") },
        { "code not 200", LoopbackServer::Reply::json(R"({"data":{"code":500,"update":true,"bundleV":"7","bundleUrl":"x"}})") },
        { "no data", LoopbackServer::Reply::json(R"({"code":200})") },
        { "HTTP failure", LoopbackServer::Reply::json(R"({"data":{"code":200,"update":true}})", 500) },
        { "not JSON", LoopbackServer::Reply::text("<html>", "text/html") },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->route("GET", kQueryPath, c.reply);
        std::size_t before = server->requests().size();
        check();
        auto requests = server->requests();
        // One request per run, so a failed query is not retried within it.
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().path, kQueryPath);
        // The query carries the current bundle version, here the built-in 1, the application
        // version from global data and the platform.
        EXPECT_EQ(requests.back().params, (std::map<std::string, std::string> {
                                               { "bundleV", "1" }, { "appV", QVGlobalData::sharedObj()->version() }, { "platform", "ios" } }));
        // No temporary or home folders are made when nothing is downloaded.
        EXPECT_TRUE(namesIn(tmp).empty());
        EXPECT_TRUE(namesIn(home).empty());
    }
    // Keeps the parameter check from passing only because both sides give an empty version.
    EXPECT_FALSE(QVGlobalData::sharedObj()->version().empty());
}

TEST_F(RNVersionManagerTest, AnOfferedVersionIsDownloadedCheckedUnpackedAndInstalled)
{
    installVersion5();
    // The bundle and both asset archives unpack into one folder, which becomes home/7; asset files
    // merge with the bundle's, including one beside the script.
    std::string bundle = bundleArchive("7", { { "assets/", "" } });
    std::string icons = makeZip({ { "assets/icons/a.png", "icon a" } }, root / "scratch");
    std::string fonts = makeZip({ { "fonts/f.ttf", "font" }, { "Corvane.jsbundle.map", "map" } }, root / "scratch");
    offer(update("7", publish(bundle), fnd::Value::array({ publish(icons), publish(fonts) })));

    check();

    EXPECT_EQ(fileRequests(), 3u);
    EXPECT_EQ(namesIn(home / "7"), (std::vector<std::string> { "Corvane.jsbundle", "Corvane.jsbundle.map", "Corvane.json", "assets",
                                       "assets/icons", "assets/icons/a.png", "fonts", "fonts/f.ttf" }));
    EXPECT_EQ(readFile(home / "7" / "assets/icons/a.png"), "icon a");
    // Afterwards the download folder for 7 and the unpack folder are gone, and no download list is
    // left.
    EXPECT_FALSE(fs::exists(tmp / "archives" / "7"));
    EXPECT_FALSE(fs::exists(tmp / "bundle")) << "the unpack folder became the version folder";
    EXPECT_FALSE(manager->downloadList());

    auto current = RNFilesManager::defaultManager()->currentBundleConfig();
    EXPECT_EQ(current["bundleV"], fnd::Value("7"));
    EXPECT_EQ(current["isBuiltIn"], fnd::Value(false));
    EXPECT_EQ(RNFilesManager::defaultManager()->currentBundlePath(), (home / "7" / "Corvane.jsbundle").string());

    // The next run asks with the installed version.
    offer(fnd::Value::dictionary({ { "update", false } }));
    check();
    // The second run reports 7, read from the new install, as the current version.
    EXPECT_EQ(server->requestsTo(kQueryPath).back().params.at("bundleV"), "7");
}

TEST_F(RNVersionManagerTest, VersionsNamedLikeTheWorkingFoldersInstallLikeAnyOther)
{
    // Version names equal to the working folder names, and to the home folder's own name, must
    // install under the bundle home without clashing with the temporary folders.
    for (std::string version : { "bundle", "archives", "com.corvane" }) {
        SCOPED_TRACE(version);
        offer(update(version, publish(bundleArchive(version, { { "assets/a.png", "a" } }))));
        std::size_t before = fileRequests();

        check();

        EXPECT_EQ(fileRequests(), before + 1);
        EXPECT_EQ(readFile(home / version / "Corvane.jsbundle"), "// bundle " + version);
        EXPECT_EQ(readFile(home / version / "assets/a.png"), "a");
        EXPECT_FALSE(fs::exists(tmp / "archives" / version)) << "the downloads are cleaned up";
        EXPECT_FALSE(fs::exists(tmp / "bundle" / "Corvane.json"));
    }
}

TEST_F(RNVersionManagerTest, EveryFolderOfAnInstallIsOwnerOnly)
{
    mode_t previous = ::umask(022);
    installVersion5();
    std::string bundle = bundleArchive("7", { { "assets/icons/a.png", "icon a" } });
    std::string fonts = makeZip({ { "fonts/", "" }, { "fonts/cjk/f.ttf", "font" } }, root / "scratch");
    // The download of the fonts waits, so that the folders of a download in progress can be seen.
    std::string fontsPath = "/files/" + fnd::Digest::md5(fonts) + ".zip";
    // The fonts download is held at the server, so the run can be paused mid-download, when the
    // home, tmp, archives and archives/7 folders must already exist with mode 0700.
    auto gate = server->hold("GET", fontsPath, LoopbackServer::Reply::text(fonts, "application/zip"));
    offer(update("7", publish(bundle), fnd::Value::array({ server->baseURL() + fontsPath.substr(1) })));

    manager->checkBundleUpgrade();
    // Waits first for the request to be sent, then for the server to confirm its arrival, before
    // looking at the folders.
    ASSERT_TRUE(runUntil([&] { return !server->requestsTo(fontsPath).empty(); }, 600));
    ASSERT_TRUE(gate->waitForArrival());
    std::vector<fs::path> folders { home, tmp, tmp / "archives", tmp / "archives" / "7" };
    for (auto& folder : folders) {
        struct stat st {};
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    }
    gate->release();
    EXPECT_TRUE(runUntil([&] { return !manager->isChecking(); }, 600));
    drain();

    ASSERT_TRUE(fs::exists(home / "7" / "fonts/cjk/f.ttf"));
    std::vector<fs::path> installed { home, home / "7", tmp, tmp / "archives" };
    // Collects every folder that came out of the archives, at any depth.
    for (auto& entry : fs::recursive_directory_iterator(home / "7")) {
        if (entry.is_directory())
            installed.push_back(entry.path());
    }
    EXPECT_EQ(installed.size(), 8u) << "assets, assets/icons, fonts and fonts/cjk besides the named folders";
    for (auto& folder : installed) {
        struct stat st {};
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    }
    ::umask(previous);
}

TEST_F(RNVersionManagerTest, ArchivesAlreadyDownloadedAreNotFetchedAgain)
{
    std::string bundle = bundleArchive("7");
    std::string name = fnd::Digest::md5(bundle) + ".zip";
    // The archive already sits in archives/7 under its digest name, and its URL has no route, so
    // success shows the file was reused rather than downloaded.
    writeFile(tmp / "archives" / "7" / name, bundle);
    // Not routed: a download would fail.
    offer(update("7", server->baseURL() + "files/" + name));

    check();

    EXPECT_EQ(fileRequests(), 0u);
    EXPECT_TRUE(fs::exists(home / "7" / "Corvane.jsbundle"));
    EXPECT_FALSE(fs::exists(tmp / "archives" / "7"));
}

TEST_F(RNVersionManagerTest, ArchivesThatFailTheirCheckOrUnpackingAreDeleted)
{
    installVersion5();
    std::string bundle = bundleArchive("7");
    struct Case {
        std::string name;
        std::string content;
        std::string fileName;
    };
    // Each case downloads once and fails: the name in upper case does not equal the digest text
    // computed from the content, extra bytes change the digest, and plain text matches its name
    // but does not unzip. Each time the archive is deleted and version 5 stays current.
    const std::vector<Case> cases {
        { "upper-case digest", bundle, upper(fnd::Digest::md5(bundle)) + ".zip" },
        { "other content", bundle + "tail", fnd::Digest::md5(bundle) + ".zip" },
        { "not an archive", "plain text", fnd::Digest::md5(std::string("plain text")) + ".zip" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        offer(update("7", publish(c.content, c.fileName)));
        std::size_t before = fileRequests();
        check();
        EXPECT_EQ(fileRequests(), before + 1);
        EXPECT_FALSE(fs::exists(tmp / "archives" / "7" / c.fileName)) << "deleted, so that the next run fetches it again";
        expectVersion5Untouched();
    }
}

TEST_F(RNVersionManagerTest, EmptyOrMissingAssetsDownloadOnlyTheBundle)
{
    // Absent, empty-list and null assets all mean a bundle-only update: one download and a home
    // holding only version 7.
    for (std::optional<fnd::Value> assets : { std::optional<fnd::Value>(), std::optional<fnd::Value>(fnd::Value::array()),
             std::optional<fnd::Value>(fnd::Value(nullptr)) }) {
        SCOPED_TRACE(assets ? assets->dump() : "absent");
        fs::remove_all(home);
        std::size_t before = fileRequests();
        offer(update("7", publish(bundleArchive("7")), assets));
        check();
        EXPECT_EQ(fileRequests(), before + 1);
        EXPECT_EQ(namesIn(home), (std::vector<std::string> { "7", "7/Corvane.jsbundle", "7/Corvane.json" }));
    }
}

// Three downloads: the bundle and one asset are held at the server while the other asset answers
// 404. The 404 ends the run and cancels the other two, whose cancellations arrive later; a second
// run starts before they do, and they must not end it.
TEST_F(RNVersionManagerTest, AFailedDownloadCancelsTheOthersOnceAndLeavesTheNextRunAlone)
{
    std::string bundle = bundleArchive("7");
    std::string slowAsset = makeZip({ { "slow.txt", "slow" } }, root / "scratch");
    std::string bundleName = fnd::Digest::md5(bundle) + ".zip";
    std::string slowName = fnd::Digest::md5(slowAsset) + ".zip";
    // Thirty-two a characters, shaped like a digest, so the name check passes and the failure
    // comes from the 404.
    std::string missingName = std::string(32, 'a') + ".zip";
    auto bundleGate = server->hold("GET", "/files/" + bundleName, LoopbackServer::Reply::text(bundle, "application/zip"));
    auto slowGate = server->hold("GET", "/files/" + slowName, LoopbackServer::Reply::text(slowAsset, "application/zip"));
    server->route("GET", "/files/" + missingName, LoopbackServer::Reply::text("gone", "text/plain", 404));
    offer(update("7", server->baseURL() + "files/" + bundleName,
        fnd::Value::array({ server->baseURL() + "files/" + slowName, server->baseURL() + "files/" + missingName })));

    manager->checkBundleUpgrade();
    // Returns right after the failed download's completion abandoned the run, before the
    // cancellations of the other two have been delivered.
    ASSERT_TRUE(runUntil([&] { return !manager->isChecking(); }, 600));
    EXPECT_FALSE(manager->downloadList());

    // A new run starts meanwhile; its query stays outstanding.
    auto queryGate = server->hold("GET", kQueryPath, LoopbackServer::Reply::json(R"({"data":{"code":200,"update":false}})"));
    manager->checkBundleUpgrade();
    EXPECT_TRUE(manager->isChecking());
    ASSERT_TRUE(queryGate->waitForArrival());

    // The old cancellations arrive and must not end the new run.
    ASSERT_TRUE(runUntil([&] { return manager->downloadManager()->tasks().empty(); }, 60));
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(manager->isChecking());
    // A call during a run does not start another, so the query count stays at two.
    manager->checkBundleUpgrade();
    EXPECT_EQ(server->requestsTo(kQueryPath).size(), 2u);

    queryGate->release();
    ASSERT_TRUE(runUntil([&] { return !manager->isChecking(); }, 600));
    // Releasing the held downloads after cancellation must not restart the run, fetch another
    // query or install version 7.
    bundleGate->release();
    slowGate->release();
    drain();
    EXPECT_EQ(server->requestsTo(kQueryPath).size(), 2u);
    EXPECT_TRUE(namesIn(tmp / "archives" / "7").empty()) << "cancelled downloads leave no file";
    EXPECT_FALSE(fs::exists(home / "7"));
}

TEST_F(RNVersionManagerTest, OnlyOneRunAtATimeWhateverThreadAsks)
{
    // The query is held, so the run stays open while eight threads meet at a barrier and call at
    // the same moment; exactly one query may reach the server.
    auto gate = server->hold("GET", kQueryPath, LoopbackServer::Reply::json(R"({"data":{"code":200,"update":false}})"));
    constexpr int threads = 8;
    std::barrier start(threads);
    std::vector<std::thread> callers;
    for (int i = 0; i < threads; ++i)
        callers.emplace_back([&] {
            start.arrive_and_wait();
            manager->checkBundleUpgrade();
        });
    for (auto& t : callers)
        t.join();
    EXPECT_TRUE(manager->isChecking());
    dispatch::RunLoop::main().runUntilIdle(); // the query is sent from the main loop
    ASSERT_TRUE(gate->waitForArrival());

    // Another call while the query is outstanding adds no query either.
    manager->checkBundleUpgrade(); // while the query is outstanding
    dispatch::RunLoop::main().runUntilIdle();
    gate->release();
    ASSERT_TRUE(runUntil([&] { return !manager->isChecking(); }, 600));
    drain();
    EXPECT_EQ(server->requestsTo(kQueryPath).size(), 1u);

    // Once it has ended, the next call starts a run again.
    server->route("GET", kQueryPath, LoopbackServer::Reply::json(R"({"data":{"code":200,"update":false}})"));
    check();
    EXPECT_EQ(server->requestsTo(kQueryPath).size(), 2u);
}

TEST_F(RNVersionManagerTest, UnsafeOffersInstallNothing)
{
    installVersion5();
    std::string good = bundleArchive("7");
    struct Case {
        std::string name;
        std::function<fnd::Value()> offer;
        // True where the refusal can come only after the archive has been fetched, from its
        // content or from where a redirect leads, rather than from the offer itself.
        bool downloads; // whether the archive gets fetched before the run ends
    };
    auto httpURL = [&](const std::string& archive) {
        std::string https = publish(archive);
        // Serves the archive and swaps the first five characters, https, for http, giving the same
        // path over plain http.
        return "http" + https.substr(5);
    };
    // The redirect target; the test ends by checking it got no request, so a redirect to plain
    // http is not followed.
    LoopbackServer plain;
    auto redirectedToHttp = [&](const std::string& archive) {
        std::string file = "files/" + fnd::Digest::md5(archive) + ".zip";
        plain.route("GET", "/" + file, LoopbackServer::Reply::text(archive, "application/zip"));
        // The HTTPS route answers 302 pointing at the other server, so the bundle request is
        // counted once before the run refuses to follow it.
        server->route("GET", "/" + file, LoopbackServer::Reply::json("{}", 302).header("Location", plain.baseURL() + file));
        return server->baseURL() + file;
    };
    const std::vector<Case> cases {
        { "version climbing out", [&] { return update("../evil", publish(good)); }, false },
        { "version with a slash", [&] { return update("7/../../evil", publish(good)); }, false },
        { "version of dots", [&] { return update("..", publish(good)); }, false },
        { "empty version", [&] { return update("", publish(good)); }, false },
        { "version not text", [&] { auto d = update("7", publish(good)); d.set("bundleV", 7); return d; }, false },
        { "missing version", [&] { auto d = update("7", publish(good)); d.remove("bundleV"); return d; }, false },
        { "missing bundle URL", [&] { auto d = update("7", ""); d.remove("bundleUrl"); return d; }, false },
        { "plain http bundle", [&] { return update("7", httpURL(good)); }, false },
        { "plain http asset", [&] { return update("7", publish(good), fnd::Value::array({ httpURL(good) })); }, false },
        { "bundle redirected to plain http", [&] { return update("7", redirectedToHttp(good)); }, true },
        { "asset not text", [&] { return update("7", publish(good), fnd::Value::array({ 3 })); }, false },
        { "assets not a list", [&] { return update("7", publish(good), fnd::Value("x")); }, false },
        { "name not a digest", [&] { return update("7", publish(good, "Corvane.zip")); }, false },
        { "name climbing out", [&] { return update("7", server->baseURL() + "files/..%2F" + fnd::Digest::md5(good) + ".zip"); }, false },
        { "entry climbing out", [&] { return update("7", publish(bundleArchive("7", { { "../../escape.txt", "x" } }))); }, true },
        { "absolute entry", [&] { return update("7", publish(bundleArchive("7", { { (root / "escape.txt").string(), "x" } }))); }, true },
        { "link entry", [&] { return update("7", publish(bundleArchive("7", { { "assets", root.string(), S_IFLNK | 0777 } }))); }, true },
        { "archive of another version", [&] { return update("7", publish(bundleArchive("8"))); }, true },
        { "archive without a version", [&] {
             // A config with no bundleV, so the archive cannot be matched to the offered version.
             return update("7", publish(makeZip({ { "Corvane.json", "{}" }, { "Corvane.jsbundle", "x" } }, root / "scratch")));
         }, true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        offer(c.offer());
        std::size_t before = fileRequests();
        check();
        // Cases refused from the offer alone make no download; the rest make exactly one.
        EXPECT_EQ(fileRequests(), before + (c.downloads ? 1 : 0));
        expectVersion5Untouched();
        EXPECT_FALSE(fs::exists(home.parent_path() / "evil"));
        EXPECT_FALSE(fs::exists(tmp.parent_path() / "evil"));
        EXPECT_FALSE(fs::exists(root / "escape.txt"));
        EXPECT_FALSE(fs::exists(tmp / "escape.txt"));
        // Only the archives and bundle folders and their contents may be under tmp; any other
        // entry means something was written outside them.
        for (auto& name : namesIn(tmp))
            EXPECT_TRUE(name == "archives" || name == "archives/7" || name == "bundle" || name.rfind("bundle/", 0) == 0) << name;
        // Whatever was fetched for a refused offer is deleted from archives/7.
        EXPECT_TRUE(namesIn(tmp / "archives" / "7").empty()) << "a refused archive is deleted";
    }
    EXPECT_TRUE(plain.requests().empty()) << "an archive was fetched over plain http";
}

TEST_F(RNVersionManagerTest, VersionsAndArchiveNames)
{
    // The accepted examples use letters, digits, dots, dashes and underscores; the refused ones
    // include the empty name, dot-only names, slashes, backslashes, spaces, a newline and
    // non-ASCII text.
    for (auto v : { "7", "2.10.1", "1.0-beta_2", "A7" })
        EXPECT_TRUE(RNVersionManager::isPlainVersion(v)) << v;
    for (auto v : { "", ".", "..", "../7", "7/8", "7 8", "7\n", "7\\8", "版本" })
        EXPECT_FALSE(RNVersionManager::isPlainVersion(v)) << v;

    std::string digest = "0123456789abcdef0123456789abcdef";
    struct Case {
        std::string URL;
        std::optional<std::string> name;
    };
    // A name comes from the last path segment of an https URL, scheme in any case, ignoring query
    // and fragment, and only as 32 hex digits in either case plus .zip. Other schemes, extensions,
    // lengths, characters, a trailing slash, a host-only URL or one with no scheme give none.
    const std::vector<Case> cases {
        { "https://cdn.example/b/" + digest + ".zip", digest + ".zip" },
        { "HTTPS://cdn.example/" + digest + ".zip?token=1#x", digest + ".zip" },
        { "https://cdn.example/" + upper(digest) + ".zip", upper(digest) + ".zip" },
        { "http://cdn.example/" + digest + ".zip", std::nullopt },
        { "ftp://cdn.example/" + digest + ".zip", std::nullopt },
        { "https://cdn.example/" + digest, std::nullopt },
        { "https://cdn.example/" + digest + ".", std::nullopt },
        { "https://cdn.example/" + digest + ".tar.gz", std::nullopt },
        { "https://cdn.example/" + digest.substr(1) + ".zip", std::nullopt },
        { "https://cdn.example/x" + digest + ".zip", std::nullopt },
        { "https://cdn.example/" + digest.substr(0, 31) + "g.zip", std::nullopt },
        { "https://cdn.example/" + digest + ".zip/", std::nullopt },
        { "https://cdn.example/..", std::nullopt },
        { "https://" + digest + ".zip", std::nullopt },
        { "/files/" + digest + ".zip", std::nullopt },
    };
    for (auto& c : cases)
        EXPECT_EQ(RNVersionManager::archiveFileName(c.URL), c.name) << c.URL;
}

// ---------------------------------------------------------------------------------------------
// The update schedule.

class RNUpdateScheduleTest : public VirtualClockFixture {
protected:
    void TearDown() override
    {
        // Disposes the schedule before settling, so no tick fires into the fixture's recorder
        // after the test ends.
        if (schedule)
            schedule->dispose();
        settle();
        VirtualClockFixture::TearDown();
    }

    // Lets the background work that is due run, without moving time.
    void settle()
    {
        // The 0.001-second limit keeps timers that are 300 seconds away pending.
        runUntil([] { return dispatch::BackgroundWork::pending() == 0; }, 0.001);
        dispatch::RunLoop::main().runUntilIdle();
    }

    std::vector<std::string> take()
    {
        // Returns the events and clears them under the lock, since callbacks run on other threads.
        std::lock_guard lock(mutex);
        return std::exchange(events, {});
    }

    void record(const std::string& what)
    {
        auto scheduler = rx::Scheduler::currentScheduler();
        std::lock_guard lock(mutex);
        // Tags each event with the label of the scheduler it ran on, or queue outside any
        // scheduler, so tests can tell the launch calls from the periodic ticks.
        events.push_back(what + "@" + (scheduler ? scheduler->label() : std::string("queue")));
    }

    std::mutex mutex;
    std::vector<std::string> events;
    // Read by the schedule's activity check from other threads, hence atomic.
    std::atomic<bool> active { true };
    std::shared_ptr<rx::Disposable> schedule;
};

TEST_F(RNUpdateScheduleTest, CleansUpAndChecksAtOnceThenChecksEveryFiveMinutesWhileActive)
{
    // At start the clean-up and a check run on the queue, and the timer's first tick also fires at
    // once on its scheduler; the three events come from different threads in no fixed order, hence
    // the sort.
    schedule = RNUpdateSchedule::start([this] { return active.load(); },
        { [this] { record("clean"); }, [this] { record("check"); } });
    settle();
    auto first = take();
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<std::string> { "check@com.tarnbrook.react.updateScheduler", "check@queue", "clean@queue" }));

    // Ticks then come every 300 virtual seconds: none at 299, one at 300, none while inactive, one
    // again once active, and none after dispose.
    advance(299);
    settle();
    EXPECT_TRUE(take().empty());
    advance(1);
    settle();
    EXPECT_EQ(take(), std::vector<std::string> { "check@com.tarnbrook.react.updateScheduler" });

    active = false;
    advance(300);
    settle();
    EXPECT_TRUE(take().empty()) << "an inactive application skips the tick";

    active = true;
    advance(300);
    settle();
    EXPECT_EQ(take(), std::vector<std::string> { "check@com.tarnbrook.react.updateScheduler" });

    schedule->dispose();
    advance(900);
    settle();
    EXPECT_TRUE(take().empty());
}

TEST_F(RNUpdateScheduleTest, TheLaunchCleanUpRunsBeforeTheLaunchCheck)
{
    // With the application inactive, the tick at time zero is skipped and only the launch pair
    // runs, so its order can be checked exactly: clean-up before the check.
    active = false;
    schedule = RNUpdateSchedule::start([this] { return active.load(); },
        { [this] { record("clean"); }, [this] { record("check"); } });
    settle();
    EXPECT_EQ(take(), (std::vector<std::string> { "clean@queue", "check@queue" }));
}

}
