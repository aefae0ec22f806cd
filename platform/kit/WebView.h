#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// Stand-in for the platform's web view. For now it only answers the script that asks for its
// user agent; pages and the rest of the scripting come with the real one. Main thread only.
class WebView {
public:
    static std::shared_ptr<WebView> create();

    // A WebKit-style user agent naming this machine:
    // "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148".
    std::string userAgent() const;

    // The result of a script as text: "navigator.userAgent" gives the user agent; any other
    // script gives "" (the stand-in runs no scripts).
    std::string stringByEvaluatingJavaScriptFromString(std::string_view script) const;

private:
    WebView() = default;
};

}
