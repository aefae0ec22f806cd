#pragma once

#include "platform/dispatch/BackgroundWork.h"
#include "platform/gfx/Color.h"
#include "platform/net/URLRequest.h"
#include "platform/web/WebView.h"

#include <cstdint>
#include <string>

namespace web::detail {

// What the main thread mirrors of a page.
struct PageState {
    std::string URL;
    std::string title;
    double progress { 0 };
    bool canGoBack { false };
    bool canGoForward { false };
    bool loading { false };
};

// What a WebView asks of its page (see Page, in the web engine's module). Made on the main thread
// by Engine::makePage; every function runs on the web thread.
class PageControl {
public:
    virtual ~PageControl() = default;

    virtual void open(int width, int height, const std::string& userAgent, const gfx::Color& background) = 0;
    virtual void close() = 0;

    // The URL and header fields of the request are sent. Each load request holds the background-work token until the load ends.
    virtual void load(const net::URLRequest&, dispatch::BackgroundWork::Token) = 0;
    virtual void loadHTML(const std::string& html, const std::string& baseURL, dispatch::BackgroundWork::Token) = 0;
    virtual void reload(dispatch::BackgroundWork::Token) = 0;
    virtual void stop() = 0;
    virtual void goBack(dispatch::BackgroundWork::Token) = 0;
    virtual void goForward(dispatch::BackgroundWork::Token) = 0;
    virtual void resize(int width, int height) = 0;
    virtual void setBackground(const gfx::Color&) = 0;
    virtual void setScalesPageToFit(bool) = 0;
    virtual void evaluate(const std::string& script, WebView::JavaScriptCompletion, dispatch::BackgroundWork::Token) = 0;

    // Input in device pixels.
    virtual void pointer(bool motionOnly, int x, int y, bool pressed) = 0;
    virtual void axis(int x, int y, double dx, double dy) = 0;
    virtual void key(std::uint32_t keySymbol) = 0;
    virtual void text(const std::string& utf8) = 0;
};

}
