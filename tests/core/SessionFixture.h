/*
 * Gives each test empty user defaults and an empty keychain in a scoped data folder, resets the
 * shared push, remote-notification and device singletons, and forces reachability to Wi-Fi, all on
 * top of the virtual clock. TearDown unwinds this: first the forced status and the singletons,
 * then the data folder, then a second reset of defaults and keychain, and the clock last.
 * NotificationNames is a separate helper that records the name of every notification posted while
 * it exists.
 */
#pragma once

#include "core/QVGlobalData.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/Device.h"
#include "platform/kit/PushClient.h"
#include "platform/kit/RemoteNotifications.h"
#include "platform/net/Reachability.h"
#include "tests/platform/foundation/ScopedEnvironment.h"
#include "tests/support/VirtualClockFixture.h"

#include <memory>
#include <string>
#include <vector>

// A fresh data folder (user defaults and keychain) and fresh push and device stand-ins for each
// test, on virtual time; reachability reads a forced status instead of this machine's interfaces.
class SessionFixture : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        dataFolder = std::make_unique<fnd::testing::ScopedDataFolder>();
        fnd::UserDefaults::resetForTesting();
        fnd::Keychain::resetForTesting();
        net::Reachability::setForcedStatus(net::Reachability::Status::ReachableViaWiFi);
        kit::PushClient::shared().resetForTesting();
        kit::RemoteNotifications::shared().resetForTesting();
        kit::Device::current().resetForTesting();
    }

    void TearDown() override
    {
        // Passing nullopt drops the forced status, so a later test does not inherit Wi-Fi
        // reachability.
        net::Reachability::setForcedStatus(std::nullopt);
        kit::PushClient::shared().resetForTesting();
        kit::RemoteNotifications::shared().resetForTesting();
        kit::Device::current().resetForTesting();
        dataFolder.reset();
        fnd::UserDefaults::resetForTesting();
        fnd::Keychain::resetForTesting();
        VirtualClockFixture::TearDown();
    }

    static fnd::UserDefaults& defaults() { return fnd::UserDefaults::standardUserDefaults(); }

    // Every generic-password item of a service.
    static fnd::Value keychainItems(const std::string& service)
    {
        fnd::Value found;
        // Asking for attributes with the match limit set to all yields attribute dictionaries for
        // every match rather than item data. The status of copyMatching is ignored, so a failed
        // search returns found as it was first constructed.
        fnd::Keychain::defaultKeychain().copyMatching(fnd::Value::dictionary({ { fnd::kSecClass, fnd::kSecClassGenericPassword },
                                                          { fnd::kSecAttrService, service }, { fnd::kSecReturnAttributes, true },
                                                          { fnd::kSecMatchLimit, fnd::kSecMatchLimitAll } }),
            &found);
        return found;
    }

    std::unique_ptr<fnd::testing::ScopedDataFolder> dataFolder;
};

// Keeps the names of the notifications posted while it lives.
class NotificationNames {
public:
    NotificationNames()
    {
        // Empty name and object filters observe every notification. The block captures this, which
        // is why copying is deleted and the destructor removes the observer.
        m_token = fnd::NotificationCenter::defaultCenter().addObserverForName({}, {},
            [this](const fnd::Notification& n) { names.push_back(n.name); });
    }
    ~NotificationNames() { fnd::NotificationCenter::defaultCenter().removeObserver(m_token); }
    NotificationNames(const NotificationNames&) = delete;
    NotificationNames& operator=(const NotificationNames&) = delete;

    std::vector<std::string> names;

private:
    // Token returned by addObserverForName, needed to unregister in the destructor.
    fnd::ObserverToken m_token;
};
