/*
 * Runs one bundle update at a time as a chain of asynchronous steps. checkBundleUpgrade claims the
 * m_isChecking flag and hops to the main loop, and sendQuery asks the server. downloadBundleData
 * validates the reply and starts downloads, downloadCompleted tallies them, and
 * finishDownloadTasksWithVer verifies, unpacks and installs. Each run gets a number from m_run;
 * every ending path bumps it and clears the flag, so callbacks of an earlier run see they are
 * stale and return. m_downloadList, indexed like the URLs, records each archive's expected digest,
 * its path and whether it is on disk.
 */
#include "scriptbundle/RNVersionManager.h"

#include "core/QVGlobalData.h"
#include "scriptbundle/RNFilesManager.h"
#include "scriptbundle/RNZipArchive.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/net/SessionManager.h"
#include "platform/net/URLError.h"

#include <mutex>

namespace {

// The base URL of the update query.
std::string serviceHost()
{
    return QVGlobalData::sharedObj()->serviceHost();
}

std::string applicationVersion()
{
    return QVGlobalData::sharedObj()->version();
}

bool isAsciiAlphanumeric(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Only the text is lowered, so prefix must be given in lowercase.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

bool isCancellation(const fnd::Error& error)
{
    return error.domain() == net::URLError::Domain && error.code() == net::URLError::Cancelled;
}

std::string stem(const std::string& fileName)
{
    // With no dot, rfind gives npos and the whole name is kept; "abc.zip" gives "abc".
    return fileName.substr(0, fileName.rfind('.'));
}

// Whether the unpacked folder's Corvane.json names the offered version.
bool carriesVersion(const std::string& folder, const std::string& version)
{
    // A missing file, unparsable JSON or a config without bundleV all count as not carrying the
    // version.
    auto bytes = fnd::FileManager::defaultManager().contentsAtPath(folder + "/" + kRNBundleConfigName);
    if (!bytes)
        return false;
    auto config = fnd::Value::parseJson(std::string(bytes->begin(), bytes->end()));
    return config && config->isDictionary() && !(*config)["bundleV"].isNull()
        && (*config)["bundleV"].stringValue() == version;
}

}

fnd::SharedInstance<RNVersionManager>& RNVersionManager::sharedSlot()
{
    static auto* slot = new fnd::SharedInstance<RNVersionManager>([] { return std::shared_ptr<RNVersionManager>(new RNVersionManager); });
    return *slot;
}

std::shared_ptr<RNVersionManager> RNVersionManager::defaultManager()
{
    return sharedSlot().get();
}

void RNVersionManager::resetForTesting()
{
    sharedSlot().reset();
}

bool RNVersionManager::isPlainVersion(std::string_view version)
{
    // These two would name the current or parent directory; "..." passes.
    if (version.empty() || version == "." || version == "..")
        return false;
    for (char c : version) {
        if (!isAsciiAlphanumeric(c) && c != '.' && c != '-' && c != '_')
            return false;
    }
    return true;
}

std::optional<std::string> RNVersionManager::archiveFileName(std::string_view URL)
{
    constexpr std::string_view scheme = "https://";
    if (!startsWithIgnoringCase(URL, scheme))
        return std::nullopt;
    std::string_view rest = URL.substr(scheme.size());
    // The query and fragment are cut first, so they neither hide nor supply the file name.
    rest = rest.substr(0, rest.find_first_of("?#"));
    auto pathStart = rest.find('/');
    // A '/' is needed after a non-empty host so that there is a path to take the name from.
    if (pathStart == std::string_view::npos || pathStart == 0)
        return std::nullopt;
    std::string_view name = rest.substr(rest.rfind('/') + 1);
    constexpr std::size_t digestLength = 32;
    // The minimum of 34 leaves at least one extension character: 32 hex digits, '.', then for
    // example "zip", for a name of 36.
    if (name.size() < digestLength + 2 || name[digestLength] != '.')
        return std::nullopt;
    for (std::size_t i = 0; i < digestLength; ++i) {
        if (!isHexDigit(name[i]))
            return std::nullopt;
    }
    for (char c : name.substr(digestLength + 1)) {
        if (!isAsciiAlphanumeric(c))
            return std::nullopt;
    }
    return std::string(name);
}

std::shared_ptr<net::SessionManager> RNVersionManager::httpManager()
{
    if (!m_httpManager)
        m_httpManager = net::SessionManager::create(serviceHost());
    return m_httpManager;
}

std::shared_ptr<net::SessionManager> RNVersionManager::downloadManager()
{
    if (!m_downloadManager) {
        // Archives may lie on another server, but only ever behind https, on every redirect too.
        net::SessionConfiguration configuration;
        configuration.followsRedirectsToOtherHosts = true;
        configuration.requiresHTTPS = true;
        m_downloadManager = net::SessionManager::create({}, configuration);
    }
    return m_downloadManager;
}

void RNVersionManager::checkBundleUpgrade()
{
    // Called from two background threads at once at launch: testing and setting the flag is one step.
    if (m_isChecking.exchange(true))
        return;
    std::string bundleVersion = RNFilesManager::defaultManager()->currentBundleConfig()["bundleV"].stringValue();
    // Without a current version there is nothing to ask about, so the flag is released at once.
    if (bundleVersion.empty()) {
        m_isChecking = false;
        return;
    }
    // The session belongs to the main loop.
    auto& loop = dispatch::RunLoop::main();
    if (loop.isMainThread()) {
        sendQuery(bundleVersion);
        return;
    }
    // A weak pointer lets the posted call do nothing if the manager is gone by then.
    loop.post([weak = weak_from_this(), bundleVersion] {
        if (auto self = weak.lock())
            self->sendQuery(bundleVersion);
    });
}

void RNVersionManager::sendQuery(const std::string& bundleVersion)
{
    auto parameters = fnd::Value::dictionary({
        { "bundleV", bundleVersion },
        { "appV", applicationVersion() },
        { "platform", "ios" },
    });
    auto weak = weak_from_this();
    httpManager()->GET(
        "/api/react/config/query", parameters,
        [weak](const std::shared_ptr<net::DataTask>&, const fnd::Value& reply) {
            auto self = weak.lock();
            if (!self)
                return;
            const fnd::Value& data = reply["data"];
            // Any reply whose data code is not 200 ends the run, as does a failed request.
            if (data["code"].integerValue() != 200) {
                self->endRun();
                return;
            }
            self->downloadBundleData(data);
        },
        [weak](const std::shared_ptr<net::DataTask>&, const fnd::Error&) {
            if (auto self = weak.lock())
                self->endRun();
        });
}

void RNVersionManager::downloadBundleData(const fnd::Value& data)
{
    if (!data["update"].boolValue()) {
        endRun();
        return;
    }

    // The reply names directories and files: nothing is created before all of it checks out.
    auto version = data["bundleV"].asString();
    if (!version || !isPlainVersion(*version)) {
        endRun();
        return;
    }
    std::vector<std::string> URLs;
    // The bundle URL goes first, so entry 0 is the bundle archive that a failed version check
    // deletes.
    if (auto bundleURL = data["bundleUrl"].asString())
        URLs.push_back(*bundleURL);
    else {
        endRun();
        return;
    }
    const fnd::Value& assets = data["assets"];
    // Absent assets are allowed; any other non-array, or a non-string item, ends the run.
    if (assets.isArray()) {
        for (auto& asset : assets.items()) {
            auto URL = asset.asString();
            if (!URL) {
                endRun();
                return;
            }
            URLs.push_back(*URL);
        }
    } else if (!assets.isNull()) {
        endRun();
        return;
    }
    std::vector<std::string> names;
    for (auto& URL : URLs) {
        auto name = archiveFileName(URL);
        if (!name) {
            endRun();
            return;
        }
        names.push_back(*name);
    }

    auto files = RNFilesManager::defaultManager();
    std::string folder = files->createTmpDirWithVer(*version);
    // Each download callback carries this number; a later run or ending makes it stale.
    std::uint64_t run = ++m_run;
    m_downloadList.emplace();
    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < URLs.size(); ++i) {
        std::string path = folder + "/" + names[i];
        // Archives already present from an earlier attempt are not fetched again, but they are
        // still digest-checked.
        bool present = RNFilesManager::isFileExist(path);
        m_downloadList->push_back({ stem(names[i]), path, present });
        if (!present)
            missing.push_back(i);
    }
    // With everything present no download callback would ever come, so the finish runs here.
    if (missing.empty()) {
        finishDownloadTasksWithVer(*version);
        return;
    }
    auto weak = weak_from_this();
    for (auto i : missing) {
        downloadManager()->downloadTask(URLs[i], (*m_downloadList)[i].path,
            [weak, run, i, version = *version](const std::shared_ptr<net::DataTask>&, const std::optional<fnd::Error>& error) {
                if (auto self = weak.lock())
                    self->downloadCompleted(run, i, version, error);
            });
    }
}

void RNVersionManager::downloadCompleted(std::uint64_t run, std::size_t entry, const std::string& version,
    const std::optional<fnd::Error>& error)
{
    // The downloads of an abandoned or ended run (their cancellations) have nothing left to do:
    // the flag already belongs to whichever run comes next.
    if (run != m_run || !m_downloadList)
        return;
    // A cancelled download neither marks its entry nor abandons the run. Its entry stays missing,
    // so the finish ends the run.
    if (!error) {
        (*m_downloadList)[entry].isExist = true;
    } else if (!isCancellation(*error)) {
        cleanDownloadTasks();
        return;
    }
    // The finish runs once the download session reports no tasks left.
    if (downloadManager()->tasks().empty())
        finishDownloadTasksWithVer(version);
}

void RNVersionManager::cleanDownloadTasks()
{
    // m_run is bumped before cancelling so that the cancellation callbacks find their run stale.
    m_downloadList.reset();
    ++m_run;
    downloadManager()->cancelAllTasks();
    m_isChecking = false;
}

void RNVersionManager::finishDownloadTasksWithVer(const std::string& version)
{
    if (!m_downloadList || m_downloadList->empty() || !isPlainVersion(version)) {
        endRun();
        return;
    }
    auto& fm = fnd::FileManager::defaultManager();
    auto entries = *m_downloadList;
    for (auto& entry : entries) {
        if (!entry.isExist) {
            endRun();
            return;
        }
        auto digest = fnd::Digest::md5OfFile(entry.path);
        if (!digest || *digest != entry.name) {
            // A mismatched file is deleted; otherwise the next run would find it present and skip
            // downloading it.
            fm.removeItemAtPath(entry.path);
            endRun();
            return;
        }
    }

    auto files = RNFilesManager::defaultManager();
    // All archives unpack into the same emptied folder, so the bundle and its assets end up
    // together.
    std::string unpacked = files->cleanUnzipTmpDir();
    for (auto& entry : entries) {
        if (!RNZipArchive::unzipFileAtPath(entry.path, unpacked)) {
            fm.removeItemAtPath(entry.path);
            endRun();
            return;
        }
    }
    // Only a bundle that says it is the offered version is installed under that version's name.
    if (!carriesVersion(unpacked, version)) {
        // Deleting the bundle archive makes the next run download it again.
        fm.removeItemAtPath(entries.front().path);
        endRun();
        return;
    }

    std::string installed = files->homeDirectory() + "/" + version;
    // An existing install of the same version is replaced.
    fm.removeItemAtPath(installed);
    fm.moveItemAtPath(unpacked, installed);
    // The version's archives are dropped only once it is installed; failure paths keep the good
    // ones for a retry.
    fm.removeItemAtPath(files->tmpDirectory() + "/" + kRNArchivesFolderName + "/" + version);
    m_downloadList.reset();
    endRun();
}

void RNVersionManager::endRun()
{
    // Bumping m_run makes any late callback of the run that ends here return without effect.
    ++m_run;
    m_isChecking = false;
}
