/*
 * Splits and resolves URLs through libcurl's URL API. Each call makes its own CURLU handle, owned
 * by a unique_ptr that cleans it up on every return, and reads parts back as std::string copies.
 */
#include "platform/net/detail/URLParts.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace net::detail {

namespace {

struct URLHandleDeleter {
    void operator()(CURLU* h) const { curl_url_cleanup(h); }
};
using URLHandle = std::unique_ptr<CURLU, URLHandleDeleter>;

// Returns nullopt when curl reports an error or gives no text; otherwise it copies curl's
// allocated string and frees it with curl_free.
std::optional<std::string> part(CURLU* h, CURLUPart which, unsigned flags = 0)
{
    char* text = nullptr;
    if (curl_url_get(h, which, &text, flags) != CURLUE_OK || !text)
        return std::nullopt;
    std::string result(text);
    curl_free(text);
    return result;
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}

std::optional<URLParts> parseURL(std::string_view URL)
{
    URLHandle h(curl_url());
    if (!h || curl_url_set(h.get(), CURLUPART_URL, std::string(URL).c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    URLParts parts;
    parts.scheme = lower(part(h.get(), CURLUPART_SCHEME).value_or(""));
    parts.host = lower(part(h.get(), CURLUPART_HOST).value_or(""));
    // curl reports an IPv6 host in brackets, so "[::1]" becomes "::1".
    if (parts.host.size() > 1 && parts.host.front() == '[' && parts.host.back() == ']')
        parts.host = parts.host.substr(1, parts.host.size() - 2);
    auto path = part(h.get(), CURLUPART_PATH);
    parts.path = path && !path->empty() ? std::move(*path) : std::string(1, '/');
    parts.query = part(h.get(), CURLUPART_QUERY).value_or("");
    return parts;
}

std::optional<std::string> resolveURL(std::string_view base, std::string_view reference)
{
    URLHandle h(curl_url());
    if (!h)
        return std::nullopt;
    // The second set resolves the reference against the URL already in the handle. With an empty
    // base nothing is set first, so only a reference curl accepts as a full URL succeeds.
    if (!base.empty() && curl_url_set(h.get(), CURLUPART_URL, std::string(base).c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    if (curl_url_set(h.get(), CURLUPART_URL, std::string(reference).c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    return part(h.get(), CURLUPART_URL);
}

}
