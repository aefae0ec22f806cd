/*
 * Reads the machine's names once through uname and serves them, with an optional vendor
 * identifier, from a single instance. Every field is read and written under m_mutex.
 */
#include "platform/kit/Device.h"

#include <sys/utsname.h>

namespace kit {

Device& Device::current()
{
    static Device device;
    return device;
}

Device::Device()
{
    // The constructor fills the fields through the same path tests use to restore them.
    resetForTesting();
}

void Device::resetForTesting()
{
    // uname runs before the lock is taken. A failed call or an empty field falls back to
    // "unknown", "Linux" or "0".
    struct utsname names { };
    bool known = uname(&names) == 0;
    std::lock_guard lock(m_mutex);
    m_identifierForVendor.reset();
    m_model = known && names.machine[0] ? names.machine : "unknown";
    m_systemName = known && names.sysname[0] ? names.sysname : "Linux";
    m_systemVersion = known && names.release[0] ? names.release : "0";
}

std::optional<std::string> Device::identifierForVendor() const
{
    std::lock_guard lock(m_mutex);
    return m_identifierForVendor;
}

void Device::setIdentifierForVendor(std::optional<std::string> identifier)
{
    std::lock_guard lock(m_mutex);
    m_identifierForVendor = std::move(identifier);
}

std::string Device::model() const
{
    std::lock_guard lock(m_mutex);
    return m_model;
}

std::string Device::systemName() const
{
    std::lock_guard lock(m_mutex);
    return m_systemName;
}

std::string Device::systemVersion() const
{
    std::lock_guard lock(m_mutex);
    return m_systemVersion;
}

}
