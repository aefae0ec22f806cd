#pragma once

#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {
class SessionManager;
}

// Keeps the script bundle up to date. A run asks the API server ("/api/react/config/query")
// whether a newer bundle exists; when one is offered it downloads the bundle and asset archives
// into tmp/com.corvane/archives/<version>/ (files already there are kept), checks each against
// the MD5 digest its name carries, unpacks them all into tmp/com.corvane/bundle/ and installs
// that folder as Library/com.corvane/<version>/. Every failure simply ends the run; the next
// check tries again.
//
// What the server sends is checked before it is used: the version must be plain text (letters,
// digits, ".", "-", "_", not "." or ".."), every archive URL must be https and end in
// "<32 hex digits>.<extension>", archives may not unpack outside their folder, and the unpacked
// Corvane.json must carry the offered version; otherwise nothing is created or installed.
//
// checkBundleUpgrade() may be called from any thread; at most one run is in progress. The rest
// of a run happens on the main loop, where the other methods belong.
class RNVersionManager : public std::enable_shared_from_this<RNVersionManager> {
public:
    struct DownloadEntry {
        std::string name; // the file name without its extension: the expected digest
        std::string path; // in the version's temporary directory
        bool isExist { false };
    };

    static std::shared_ptr<RNVersionManager> defaultManager();
    // The next defaultManager() is a new manager (tests).
    static void resetForTesting();

    // Starts a run unless one is in progress.
    void checkBundleUpgrade();
    // The download phase, with the reply's "data" dictionary.
    void downloadBundleData(const fnd::Value& data);
    // The check, unpack and install phase.
    void finishDownloadTasksWithVer(const std::string& version);
    // Abandons the downloads of the run.
    void cleanDownloadTasks();

    bool isChecking() const { return m_isChecking.load(); }
    const std::optional<std::vector<DownloadEntry>>& downloadList() const { return m_downloadList; }

    // Made on first use: the query's session on QVGlobalData's service host (JSON replies) and
    // the session of the downloads.
    std::shared_ptr<net::SessionManager> httpManager();
    std::shared_ptr<net::SessionManager> downloadManager();

    // A version text that may name a directory.
    static bool isPlainVersion(std::string_view version);
    // The file name an archive URL downloads to: its last path component, when the URL is https
    // and the name is 32 hexadecimal digits, ".", and an extension of letters and digits.
    static std::optional<std::string> archiveFileName(std::string_view URL);

    RNVersionManager(const RNVersionManager&) = delete;
    RNVersionManager& operator=(const RNVersionManager&) = delete;

private:
    RNVersionManager() = default;
    static fnd::SharedInstance<RNVersionManager>& sharedSlot();

    void sendQuery(const std::string& bundleVersion);
    void downloadCompleted(std::uint64_t run, std::size_t entry, const std::string& version, const std::optional<fnd::Error>&);
    void endRun();

    std::atomic<bool> m_isChecking { false };
    std::shared_ptr<net::SessionManager> m_httpManager;
    std::shared_ptr<net::SessionManager> m_downloadManager;
    std::optional<std::vector<DownloadEntry>> m_downloadList;
    // Tells the downloads of the current run from those of an abandoned or finished one.
    std::uint64_t m_run { 0 };
};
