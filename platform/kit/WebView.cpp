/*
 * Builds the web view's user agent from the current device's system name and model, and answers
 * the one script that asks for it. Every other script gives an empty string.
 */
#include "platform/kit/WebView.h"

#include "platform/kit/Device.h"

namespace kit {

std::shared_ptr<WebView> WebView::create()
{
    return std::shared_ptr<WebView>(new WebView());
}

std::string WebView::userAgent() const
{
    auto& device = Device::current();
    return "Mozilla/5.0 (X11; " + device.systemName() + " " + device.model()
        + ") AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148";
}

std::string WebView::stringByEvaluatingJavaScriptFromString(std::string_view script) const
{
    std::string_view trimmed = script;
    while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t' || trimmed.front() == '\n'))
        trimmed.remove_prefix(1);
    // Trailing semicolons are trimmed as well, so "navigator.userAgent;" and padded forms match.
    // Spaces inside the script stay, so "navigator . userAgent" gives "".
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == ';' || trimmed.back() == '\n' || trimmed.back() == '\t'))
        trimmed.remove_suffix(1);
    if (trimmed == "navigator.userAgent")
        return userAgent();
    return {};
}

}
