#pragma once

#include <functional>
#include <mutex>

namespace kit {

enum class AuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

// The camera as the application asks for it: whether it may be used, and the question put to the
// user while that is not decided yet. This platform has no camera and no prompt: the status starts
// not determined and a request is answered with `userGrantsAccess` (no at first), on a background
// queue as a phone answers; tests change both. Thread-safe.
class CaptureDevice {
public:
    static CaptureDevice& video();

    AuthorizationStatus authorizationStatus() const;
    void setAuthorizationStatus(AuthorizationStatus);
    // What the user answers the next requests.
    bool userGrantsAccess() const;
    void setUserGrantsAccess(bool);

    // Not determined: asks (the status becomes authorised or denied) and calls `completion` with
    // the answer on a background queue. Otherwise answers at once on the calling thread:
    // granted only when authorised.
    void requestAccess(std::function<void(bool granted)> completion);

    // Not determined, and requests refused.
    void resetForTesting();

    CaptureDevice(const CaptureDevice&) = delete;
    CaptureDevice& operator=(const CaptureDevice&) = delete;

private:
    CaptureDevice() = default;
    mutable std::mutex m_mutex;
    AuthorizationStatus m_status { AuthorizationStatus::NotDetermined };
    bool m_userGrantsAccess { false };
};

}
