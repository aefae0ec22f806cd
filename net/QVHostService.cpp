/*
 * Fetches the latest client version from the store API and compares it numerically with this
 * application's version. versionChecking throttles through a date kept in user defaults, while
 * haveNewVersion reports every time.
 */
#include "net/QVHostService.h"

#include "core/QVGlobalData.h"
#include "net/QVHTTPSessionManager.h"
#include "platform/foundation/StringUtils.h"
#include "platform/foundation/UserDefaults.h"

namespace {

constexpr const char* LastVersionPath = "/api/client/lastVersion?kind=ios.store.client";
// 172800 seconds is 48 hours. Inside that window the request is still sent, but its reply maps to
// NO and the stored date is left alone.
constexpr dispatch::TimeInterval CheckingInterval = 172800;

}

rx::Signal<bool> QVHostService::versionChecking()
{
    return QVHTTPSessionManager::defaultManager()->requestOfApi(LastVersionPath, {}, kQVHTTPMethodGET).map([](const fnd::Value& data) {
        auto& defaults = fnd::UserDefaults::standardUserDefaults();
        auto now = fnd::Date::now();
        if (auto last = defaults.dateForKey(kLastCheckingDateKey)) {
            // A date in the future counts as recent too.
            if (now.timeIntervalSinceDate(*last) < CheckingInterval)
                return false;
        }
        // The date is written whenever the window has passed, even when the comparison then gives
        // NO, so the next 48 hours report NO either way.
        defaults.setDate(now, kLastCheckingDateKey);
        defaults.synchronize();
        return checkVersion(data["version"]);
    });
}

rx::Signal<bool> QVHostService::haveNewVersion()
{
    return QVHTTPSessionManager::defaultManager()->rac_requestOfApi(LastVersionPath, {}, kQVHTTPMethodGET).map([](const fnd::Value& data) {
        return checkVersion(data["version"]);
    });
}

bool QVHostService::checkVersion(const fnd::Value& serverVersion)
{
    auto server = serverVersion.asString();
    if (!server)
        return false;
    return fnd::compareNumerically(QVGlobalData::sharedObj()->version(), *server) < 0;
}
