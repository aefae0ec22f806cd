#include "platform/kit/PhotoLibrary.h"

namespace kit {

PhotoLibrary& PhotoLibrary::shared()
{
    static PhotoLibrary library;
    return library;
}

AuthorizationStatus PhotoLibrary::authorizationStatus() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

void PhotoLibrary::setAuthorizationStatus(AuthorizationStatus status)
{
    std::lock_guard lock(m_mutex);
    m_status = status;
}

}
