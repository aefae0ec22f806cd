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
};

}
