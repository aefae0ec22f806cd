/*
 * Provides the base for API tests: receive and Received collect what a reactive signal delivers,
 * NotificationLog records the notifications of one name while it lives, and ApiFixture builds a
 * fresh environment for each test. SetUp runs in a fixed order: data folder, stored-state resets,
 * cookies, forced WiFi reachability and the push client first, then the HTTPS loopback server
 * whose authority is trusted and whose base URL is put in the environment, and only after that are
 * the global data and session manager singletons reset and fetched. TearDown drains transfers
 * first and then undoes each step, roughly in reverse.
 */
#pragma once

#include "core/QVGlobalData.h"
#include "net/QVHTTPSessionManager.h"
#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/PushClient.h"
#include "platform/net/CookieStorage.h"
#include "platform/net/Reachability.h"
#include "platform/net/TLSSettings.h"
#include "tests/platform/foundation/ScopedEnvironment.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/VirtualClockFixture.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a Signal of replies delivered.
struct Received {
    std::vector<fnd::Value> values;
    std::optional<fnd::Error> error;
    int completions { 0 };
    std::shared_ptr<rx::Disposable> disposable;

    // A signal has ended once it has failed or completed at least once; values alone never end it.
    bool ended() const { return error || completions > 0; }
};

template<class T>
std::shared_ptr<Received> receive(const rx::Signal<T>& signal)
{
    auto r = std::make_shared<Received>();
    // The callbacks hold only a weak pointer, so events arriving after the caller has dropped the
    // Received are ignored.
    std::weak_ptr<Received> weak = r;
    r->disposable = signal.subscribe(
        [weak](const T& v) {
            if (auto r = weak.lock())
                r->values.push_back(fnd::Value(v));
        },
        [weak](const fnd::Error& e) {
            if (auto r = weak.lock())
                r->error = e;
        },
        [weak] {
            if (auto r = weak.lock())
                ++r->completions;
        });
    return r;
}

// Keeps the notifications of one name posted while it lives.
class NotificationLog {
public:
    explicit NotificationLog(std::string name)
    {
        // The observer captures this, which is why copying is deleted and the destructor removes
        // the observer.
        m_token = fnd::NotificationCenter::defaultCenter().addObserverForName(std::move(name), {},
            [this](const fnd::Notification& n) { notifications.push_back(n); });
    }
    ~NotificationLog() { fnd::NotificationCenter::defaultCenter().removeObserver(m_token); }
    NotificationLog(const NotificationLog&) = delete;
    NotificationLog& operator=(const NotificationLog&) = delete;

    std::vector<fnd::Notification> notifications;

private:
    fnd::ObserverToken m_token;
};

// A fresh data folder (user defaults, keychain), an HTTPS loopback API server trusted through its
// throwaway authority and named as the API base URL, and the session singleton and HTTP layer
// made anew on it, on virtual time.
class ApiFixture : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        dataFolder = std::make_unique<fnd::testing::ScopedDataFolder>();
        fnd::UserDefaults::resetForTesting();
        fnd::Keychain::resetForTesting();
        net::CookieStorage::shared().deleteAllCookies();
        // Reachability is forced for the whole test and set back to nullopt in TearDown.
        net::Reachability::setForcedStatus(net::Reachability::Status::ReachableViaWiFi);
        kit::PushClient::shared().resetForTesting();

        server = std::make_unique<LoopbackServer>(LoopbackServer::Scheme::HTTPS);
        net::TLSSettings::setCertificateAuthorityFile(server->certificate()->authorityFile());
        // The environment variable is set before the singletons are reset, and it is held in a
        // unique_ptr so TearDown can restore it right after the server is released.
        baseURL = std::make_unique<fnd::testing::ScopedEnvironment>("CRATEMILL_API_BASE_URL", server->baseURL());

        QVGlobalData::resetForTesting();
        QVHTTPSessionManager::resetForTesting();
        global = QVGlobalData::sharedObj();
        manager = QVHTTPSessionManager::defaultManager();
    }

    void TearDown() override
    {
        // drain comes first so late replies are handled while the manager, global data and server
        // still exist.
        drain();
        manager.reset();
        global.reset();
        QVHTTPSessionManager::resetForTesting();
        QVGlobalData::resetForTesting();
        server.reset();
        baseURL.reset();
        net::TLSSettings::setCertificateAuthorityFile(std::nullopt);
        net::CookieStorage::shared().deleteAllCookies();
        net::Reachability::setForcedStatus(std::nullopt);
        kit::PushClient::shared().resetForTesting();
        dataFolder.reset();
        fnd::UserDefaults::resetForTesting();
        fnd::Keychain::resetForTesting();
        VirtualClockFixture::TearDown();
    }

    // Waits up to 600 for an error or a completion and returns false if neither came.
    bool finish(const std::shared_ptr<Received>& r) { return runUntil([&] { return r->ended(); }, 600); }

    // Lets every transfer still on its way end and runs what it posted, so that a late event shows.
    void drain()
    {
        // First waits up to 600 for the background work count to reach zero, then runs the main
        // loop until it is idle so the callbacks those transfers posted also run.
        runUntil([] { return dispatch::BackgroundWork::pending() == 0; }, 600);
        dispatch::RunLoop::main().runUntilIdle();
    }

    void signIn(const std::string& userName, const std::string& password)
    {
        global->setUserName(userName);
        global->updatePassword(password);
    }

    // Text that does not parse yields a default Value instead of failing the test.
    static fnd::Value json(const std::string& text) { return fnd::Value::parseJson(text).value_or(fnd::Value()); }

    std::unique_ptr<fnd::testing::ScopedDataFolder> dataFolder;
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<fnd::testing::ScopedEnvironment> baseURL;
    std::shared_ptr<QVGlobalData> global;
    std::shared_ptr<QVHTTPSessionManager> manager;
};
