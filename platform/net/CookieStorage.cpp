/*
 * Holds the process-wide cookie list behind one mutex. The public setters take the lock and then
 * call setLocked, which keeps at most one cookie per name, domain and path. Readers filter out
 * expired cookies as they copy, but the expired cookies stay stored until they are replaced or
 * deleted. cookiesForURL works on a snapshot taken by cookies() and matches URLs outside the lock.
 */
#include "platform/net/CookieStorage.h"

#include <algorithm>

namespace net {

CookieStorage& CookieStorage::shared()
{
    // Never destroyed, like the transfer engine whose thread writes replies' cookies here.
    static auto* storage = new CookieStorage;
    return *storage;
}

std::vector<Cookie> CookieStorage::cookies() const
{
    // The time is read before the lock is taken, so every cookie in one call is tested against the
    // same instant.
    auto now = fnd::Date::now();
    std::lock_guard lock(m_mutex);
    std::vector<Cookie> result;
    for (auto& c : m_cookies) {
        if (!c.isExpired(now))
            result.push_back(c);
    }
    return result;
}

// The caller must hold m_mutex. Because setLocked only replaces or removes an existing entry,
// there is never more than one entry with the same identity.
void CookieStorage::setLocked(const Cookie& cookie)
{
    auto it = std::find_if(m_cookies.begin(), m_cookies.end(), [&](const Cookie& c) { return c.sameIdentity(cookie); });
    if (cookie.isExpired(fnd::Date::now())) {
        if (it != m_cookies.end())
            m_cookies.erase(it);
        return;
    }
    if (it != m_cookies.end())
        *it = cookie;
    else
        m_cookies.push_back(cookie);
}

void CookieStorage::setCookie(const Cookie& cookie)
{
    // A cookie without a name or a domain is dropped without any report.
    if (cookie.name.empty() || cookie.domain.empty())
        return;
    std::lock_guard lock(m_mutex);
    setLocked(cookie);
}

void CookieStorage::setCookies(const std::vector<Cookie>& cookies)
{
    // Each cookie takes and releases the lock on its own, so other threads can see the batch half
    // applied.
    for (auto& c : cookies)
        setCookie(c);
}

void CookieStorage::deleteCookie(const Cookie& cookie)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_cookies, [&](const Cookie& c) { return c.sameIdentity(cookie); });
}

void CookieStorage::deleteAllCookies()
{
    std::lock_guard lock(m_mutex);
    m_cookies.clear();
}

std::vector<Cookie> CookieStorage::cookiesForURL(std::string_view URL) const
{
    std::vector<Cookie> result;
    for (auto& c : cookies()) {
        if (c.matchesURL(URL))
            result.push_back(c);
    }
    // The sort is stable, so cookies whose paths have the same length keep their storage order.
    std::stable_sort(result.begin(), result.end(), [](const Cookie& a, const Cookie& b) { return a.path.size() > b.path.size(); });
    return result;
}

}
