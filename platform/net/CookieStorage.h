#pragma once

#include "platform/net/Cookie.h"

#include <mutex>
#include <string_view>
#include <vector>

namespace net {

// The process's cookie jar. Sessions that handle cookies send the matching cookies with each
// request and store the cookies that replies set. Thread-safe.
class CookieStorage {
public:
    // Made on first use and never destroyed.
    static CookieStorage& shared();

    // Every stored cookie that has not expired, in the order they were first stored.
    std::vector<Cookie> cookies() const;
    // Replaces a cookie of the same name, domain and path; an expired cookie deletes it instead.
    void setCookie(const Cookie&);
    void setCookies(const std::vector<Cookie>&);
    void deleteCookie(const Cookie&);
    void deleteAllCookies();
    // The unexpired cookies that a request to the URL carries, longest path first.
    std::vector<Cookie> cookiesForURL(std::string_view URL) const;

    CookieStorage(const CookieStorage&) = delete;
    CookieStorage& operator=(const CookieStorage&) = delete;
    ~CookieStorage() = delete;

private:
    CookieStorage() = default;
    void setLocked(const Cookie&);

    mutable std::mutex m_mutex;
    std::vector<Cookie> m_cookies;
};

}
