#pragma once

#include "platform/net/URLRequest.h"
#include "platform/web/NavigationType.h"

#include <string>

namespace web {

// A navigation the page is about to make, as the engine describes it.
struct NavigationAction {
    net::URLRequest request;
    NavigationType type { NavigationType::Other };
    // The server answered an earlier request of this navigation with a redirect to this one.
    bool isRedirect { false };
    // For a redirect of the main frame's navigation: the address whose answer redirected it.
    // Empty for any other navigation, and for redirects inside frames of the page.
    std::string redirectedFrom;
};

}
