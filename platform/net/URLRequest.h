#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/net/HTTPHeaderFields.h"

#include <string>

namespace net {

// What a task sends: the absolute URL, method, header fields and body.
struct URLRequest {
    std::string URL;
    std::string HTTPMethod { "GET" };
    HTTPHeaderFields allHTTPHeaderFields;
    std::string HTTPBody;
    dispatch::TimeInterval timeoutInterval { 60 };
    // Sends the shared cookie storage's cookies for the URL and stores the cookies of the reply.
    bool HTTPShouldHandleCookies { false };
    // When off, a request that handles cookies still sends them, but its reply's cookies (new,
    // changed or removed) leave the storage as it is.
    bool storesReplyCookies { true };
    // GET and HEAD follow up to 10 redirects, never from https to http; to another host only
    // when this is set. Other methods follow none. A redirect that is not followed is the reply.
    bool followsRedirectsToOtherHosts { false };
    // The URL and every redirect must be https.
    bool requiresHTTPS { false };
};

}
