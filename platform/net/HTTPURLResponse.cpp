/*
 * Gives the case-insensitive ordering used by header maps and builds the read-only reply object
 * that hands out status, headers and MIME type. A reply is made only through create, so it always
 * lives in a shared_ptr and can travel inside error user info. Header lookups use the map's
 * transparent comparator, so callers can pass a string_view without building a string first.
 * localizedStringForStatusCode looks the code up in a fixed table and falls back to a phrase for
 * the code's hundreds class.
 */
#include "platform/net/HTTPURLResponse.h"

#include <algorithm>
#include <cctype>

namespace net {

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const
{
    // Header names are ASCII tokens.
    auto lower = [](char c) { return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    // The comparator is a strict weak ordering, so the map keeps one entry per name whatever its
    // case. Example: "Content-Type" and "content-type" compare equal in both directions.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) < lower(y); });
}

std::shared_ptr<HTTPURLResponse> HTTPURLResponse::create(std::string URL, int statusCode, HTTPHeaderFields headers)
{
    // The constructor is private, so make_shared cannot reach it, and create calls new directly.
    return std::shared_ptr<HTTPURLResponse>(new HTTPURLResponse(std::move(URL), statusCode, std::move(headers)));
}

HTTPURLResponse::HTTPURLResponse(std::string URL, int statusCode, HTTPHeaderFields headers)
    : m_url(std::move(URL))
    , m_statusCode(statusCode)
    , m_headers(std::move(headers))
{
}

std::optional<std::string> HTTPURLResponse::valueForHTTPHeaderField(std::string_view field) const
{
    // The comparator is transparent, so find accepts the string_view as it is.
    auto it = m_headers.find(field);
    if (it == m_headers.end())
        return std::nullopt;
    // The value is returned as a copy, so it stays valid after the response is gone.
    return it->second;
}

std::string HTTPURLResponse::MIMEType() const
{
    auto type = valueForHTTPHeaderField("Content-Type");
    if (!type)
        return {};
    // Example: "Text/HTML ; charset=utf-8" is cut at the ';', trimmed of the trailing space and
    // lower-cased to "text/html".
    std::string mime = type->substr(0, type->find(';'));
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    mime.erase(mime.begin(), std::find_if(mime.begin(), mime.end(), notSpace));
    mime.erase(std::find_if(mime.rbegin(), mime.rend(), notSpace).base(), mime.end());
    std::transform(mime.begin(), mime.end(), mime.begin(), [](unsigned char c) { return std::tolower(c); });
    return mime;
}

std::string HTTPURLResponse::localizedStringForStatusCode(int statusCode)
{
    switch (statusCode) {
    case 100: return "continue";
    case 101: return "switching protocols";
    case 200: return "no error";
    case 201: return "created";
    case 202: return "accepted";
    case 203: return "non-authoritative information";
    case 204: return "no content";
    case 205: return "reset content";
    case 206: return "partial content";
    case 300: return "multiple choices";
    case 301: return "moved permanently";
    case 302: return "found";
    case 303: return "see other";
    case 304: return "not modified";
    case 305: return "needs proxy";
    case 307: return "temporarily redirected";
    case 400: return "bad request";
    case 401: return "unauthorized";
    case 402: return "payment required";
    case 403: return "forbidden";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 406: return "unacceptable";
    case 407: return "proxy authentication required";
    case 408: return "request timed out";
    case 409: return "conflict";
    case 410: return "no longer exists";
    case 411: return "length required";
    case 412: return "precondition failed";
    case 413: return "request too large";
    case 414: return "requested URL too long";
    case 415: return "unsupported media type";
    case 416: return "requested range not satisfiable";
    case 417: return "expectation failed";
    case 500: return "internal server error";
    case 501: return "unimplemented";
    case 502: return "bad gateway";
    case 503: return "service unavailable";
    case 504: return "gateway timed out";
    case 505: return "unsupported version";
    default:
        break;
    }
    // A code missing from the table falls back to its hundreds class. Anything below 100 or from
    // 500 upward, including negative codes, returns "server error".
    if (statusCode >= 100 && statusCode < 200)
        return "informational";
    if (statusCode >= 200 && statusCode < 300)
        return "success";
    if (statusCode >= 300 && statusCode < 400)
        return "redirected";
    if (statusCode >= 400 && statusCode < 500)
        return "client error";
    return "server error";
}

}
