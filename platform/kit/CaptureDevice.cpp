#include "platform/kit/CaptureDevice.h"

#include "platform/dispatch/Queue.h"

namespace kit {

CaptureDevice& CaptureDevice::video()
{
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
        if (status == AuthorizationStatus::NotDetermined)
            m_status = granted ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
    }
    if (!completion)
        return;
    if (status != AuthorizationStatus::NotDetermined) {
        completion(status == AuthorizationStatus::Authorized);
        return;
    }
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
        if (!m_available)
            return nullptr;
        source = m_frameSource;
    }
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

void CaptureDevice::resetForTesting()
{
    std::lock_guard lock(m_mutex);
    m_status = AuthorizationStatus::NotDetermined;
    m_userGrantsAccess = false;
    m_available = false;
    m_frameSource = nullptr;
    m_runningHandler = nullptr;
}

}
