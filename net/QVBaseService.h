#pragma once

#include "platform/foundation/Value.h"
#include "platform/rx/Signal.h"

#include <string>

// The method strings the API clients pass to the HTTP layer.
inline constexpr const char* kQVHTTPMethodGET = "GET";
inline constexpr const char* kQVHTTPMethodPOST = "POST";

// Base of the API clients: stateless classes whose class methods return the Signal of a reply's
// whole "data" object, through the HTTP layer's re-login variant.
class QVBaseService {
public:
    // GET of the path with the parameters in the query string.
    static rx::Signal<fnd::Value> baseGetRequest(std::string path, fnd::Value parameters = {});

    QVBaseService() = delete;
};
