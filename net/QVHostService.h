#pragma once

#include "net/QVBaseService.h"
#include "platform/foundation/Value.h"
#include "platform/rx/Signal.h"

// The application-version check against the store API server.
class QVHostService {
public:
    // Asks for the latest version on every call (without the silent re-login), but reports YES at
    // most once in 48 hours ("kLastCheckingDateKey"): within that time it sends NO.
    static rx::Signal<bool> versionChecking();
    // The same request with the re-login, reported without throttle.
    static rx::Signal<bool> haveNewVersion();
    // YES when this application's version orders numerically before the server's ("1.9" < "1.10");
    // a missing or non-string server version gives NO.
    static bool checkVersion(const fnd::Value& serverVersion);

    QVHostService() = delete;
};
