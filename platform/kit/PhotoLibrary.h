#pragma once

#include "platform/kit/CaptureDevice.h"

#include <mutex>

namespace kit {

// The photo library's permission as the application sees it. The desktop keeps no such
// permission: authorised unless a test says otherwise. Thread-safe.
class PhotoLibrary {
public:
    static PhotoLibrary& shared();

    AuthorizationStatus authorizationStatus() const;
    void setAuthorizationStatus(AuthorizationStatus);
    void resetForTesting() { setAuthorizationStatus(AuthorizationStatus::Authorized); }

    PhotoLibrary(const PhotoLibrary&) = delete;
    PhotoLibrary& operator=(const PhotoLibrary&) = delete;

private:
    PhotoLibrary() = default;
    mutable std::mutex m_mutex;
    AuthorizationStatus m_status { AuthorizationStatus::Authorized };
};

}
