#pragma once

#include "platform/foundation/Error.h"
#include "platform/net/URLRequest.h"
#include "platform/web/NavigationAction.h"
#include "platform/web/NavigationType.h"

#include <memory>

namespace web {

class WebView;

// What a web view tells about its main frame's loads. Every method is optional and runs on the
// main thread.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;

    // Asked for every main-frame navigation before it loads: the application's own requests,
    // links, forms, history moves, reloads and each server redirect. Refusing loads nothing.
    virtual bool shouldStartLoadWithRequest(const std::shared_ptr<WebView>&, const net::URLRequest&, NavigationType) { return true; }
    // The same question with all the engine tells of the navigation (whether it is a server
    // redirect, and of which address); by default it asks shouldStartLoadWithRequest.
    virtual bool shouldStartNavigation(const std::shared_ptr<WebView>& webView, const NavigationAction& action)
    {
        return shouldStartLoadWithRequest(webView, action.request, action.type);
    }
    // A navigation that the view's host filter refused (the delegate was not asked).
    virtual void didRefuseLoadWithRequest(const std::shared_ptr<WebView>&, const net::URLRequest&) { }
    virtual void webViewDidStartLoad(const std::shared_ptr<WebView>&) { }
    virtual void webViewDidFinishLoad(const std::shared_ptr<WebView>&) { }
    // NSURLErrorDomain errors for network and certificate failures.
    virtual void didFailLoadWithError(const std::shared_ptr<WebView>&, const fnd::Error&) { }
    // The estimated progress of the current load, from 0 to 1.
    virtual void didChangeProgress(const std::shared_ptr<WebView>&, double) { }
};

}
