/*
 * Holds the camera's state behind one mutex in a single process-wide instance: permission,
 * availability, frame source, running handler, observers and torch. Each method copies what it
 * needs under the lock and calls handlers and observers only after releasing it, so they may call
 * back into the device without deadlocking. requestAccess settles a not-determined status from
 * userGrantsAccess and answers on a background queue. startRunning and stopRunning only forward to
 * the running handler.
 */
#include "platform/kit/CaptureDevice.h"

#include "platform/dispatch/Queue.h"

namespace kit {

CaptureDevice& CaptureDevice::video()
{
    // A function-local static, built on first use, with one instance per process.
    static CaptureDevice device;
    return device;
}

AuthorizationStatus CaptureDevice::authorizationStatus() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

void CaptureDevice::setAuthorizationStatus(AuthorizationStatus status)
{
    std::lock_guard lock(m_mutex);
    m_status = status;
}

bool CaptureDevice::userGrantsAccess() const
{
    std::lock_guard lock(m_mutex);
    return m_userGrantsAccess;
}

void CaptureDevice::setUserGrantsAccess(bool grants)
{
    std::lock_guard lock(m_mutex);
    m_userGrantsAccess = grants;
}

void CaptureDevice::requestAccess(std::function<void(bool granted)> completion)
{
    AuthorizationStatus status;
    bool granted;
    {
        std::lock_guard lock(m_mutex);
        status = m_status;
        granted = m_userGrantsAccess;
        // The status is settled inside the lock, so a second request racing this one already sees
        // authorised or denied and answers at once.
        if (status == AuthorizationStatus::NotDetermined)
            m_status = granted ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
    }
    // Without a completion the status is still settled; only the answer is skipped.
    if (!completion)
        return;
    if (status != AuthorizationStatus::NotDetermined) {
        completion(status == AuthorizationStatus::Authorized);
        return;
    }
    // Only a request that found the status undecided answers here, on the background queue, with
    // the user's answer taken under the lock.
    dispatch::Queue::global().post([completion = std::move(completion), granted] { completion(granted); });
}

bool CaptureDevice::isAvailable() const
{
    std::lock_guard lock(m_mutex);
    return m_available;
}

void CaptureDevice::setAvailable(bool available)
{
    std::lock_guard lock(m_mutex);
    m_available = available;
}

std::shared_ptr<gfx::Image> CaptureDevice::currentFrame() const
{
    FrameSource source;
    {
        std::lock_guard lock(m_mutex);
        // Without a camera the source is not called at all.
        if (!m_available)
            return nullptr;
        source = m_frameSource;
    }
    // The source runs outside the lock, so it may itself call into the device.
    return source ? source() : nullptr;
}

void CaptureDevice::setFrameSource(FrameSource source)
{
    std::lock_guard lock(m_mutex);
    m_frameSource = std::move(source);
}

void CaptureDevice::startRunning()
{
    RunningHandler handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_runningHandler;
    }
    // Every call reaches the handler and nothing is counted here, so two starts give two calls
    // with true.
    if (handler)
        handler(true);
}

void CaptureDevice::stopRunning()
{
    RunningHandler handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_runningHandler;
    }
    if (handler)
        handler(false);
}

void CaptureDevice::setRunningHandler(RunningHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_runningHandler = std::move(handler);
}

std::uint64_t CaptureDevice::addObserver(FrameObserver frame, FailureObserver failure)
{
    std::lock_guard lock(m_mutex);
    // Ids start at 1 and only grow, even across resetForTesting, so 0 is never handed out.
    auto id = m_nextObserver++;
    m_observers.push_back({ id, std::move(frame), std::move(failure) });
    return id;
}

void CaptureDevice::removeObserver(std::uint64_t id)
{
    std::lock_guard lock(m_mutex);
    // Removing an unknown id, including 0, does nothing.
    std::erase_if(m_observers, [id](const Observer& o) { return o.id == id; });
}

void CaptureDevice::frameArrived(const std::shared_ptr<gfx::Image>& frame)
{
    // Copies of the callbacks are taken, so an observer removed during delivery may still receive
    // this one frame.
    std::vector<FrameObserver> observers;
    {
        std::lock_guard lock(m_mutex);
        for (auto& o : m_observers) {
            if (o.frame)
                observers.push_back(o.frame);
        }
    }
    for (auto& observer : observers)
        observer(frame);
}

void CaptureDevice::runFailed()
{
    std::vector<FailureObserver> observers;
    {
        std::lock_guard lock(m_mutex);
        for (auto& o : m_observers) {
            if (o.failure)
                observers.push_back(o.failure);
        }
    }
    for (auto& observer : observers)
        observer();
}

bool CaptureDevice::hasTorch() const
{
    std::lock_guard lock(m_mutex);
    // A torch needs both a camera and a handler.
    return m_available && m_torchHandler != nullptr;
}

bool CaptureDevice::setTorchMode(bool on)
{
    TorchHandler handler;
    {
        std::lock_guard lock(m_mutex);
        if (!m_available)
            return false;
        handler = m_torchHandler;
    }
    // Without a handler the switch fails and false is returned.
    return handler && handler(on);
}

void CaptureDevice::setTorchHandler(TorchHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_torchHandler = std::move(handler);
}

void CaptureDevice::resetForTesting()
{
    std::lock_guard lock(m_mutex);
    m_status = AuthorizationStatus::NotDetermined;
    m_userGrantsAccess = false;
    m_available = false;
    m_frameSource = nullptr;
    m_runningHandler = nullptr;
    // Observers are dropped without being told; m_nextObserver keeps counting, so old ids never
    // match new observers.
    m_observers.clear();
    m_torchHandler = nullptr;
}

}
