#pragma once

#include "platform/dispatch/BackgroundWork.h"
#include "platform/gfx/Color.h"
#include "platform/net/URLRequest.h"
#include "platform/web/WebView.h"
#include "platform/web/detail/PageControl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GSource GSource;
struct wpe_view_backend_exportable_fdo;
struct wpe_view_backend;

namespace web::detail {

struct FrameSink;

// The web-thread side of one WebView: the WebKit view, its backend and the frames it exports.
// Made on the main thread (by the engine, Engine::makePage); every other member function runs on
// the web thread. Results go to the owning view by tasks posted to the main run loop.
//
// Pages live in the web engine's module: the view reaches them only as PageControl.
class Page : public PageControl, public std::enable_shared_from_this<Page> {
public:
    explicit Page(std::weak_ptr<WebView> owner) : m_owner(std::move(owner)) { }
    ~Page() override;

    void open(int width, int height, const std::string& userAgent, const gfx::Color& background) override;
    void close() override;

    // The URL and header fields of the request are sent. Each load request holds the background-work token until the load ends.
    void load(const net::URLRequest&, dispatch::BackgroundWork::Token) override;
    void loadHTML(const std::string& html, const std::string& baseURL, dispatch::BackgroundWork::Token) override;
    void reload(dispatch::BackgroundWork::Token) override;
    void stop() override;
    void goBack(dispatch::BackgroundWork::Token) override;
    void goForward(dispatch::BackgroundWork::Token) override;
    void resize(int width, int height) override;
    void setBackground(const gfx::Color&) override;
    void setScalesPageToFit(bool scales) override { m_scalesPageToFit = scales; }
    void evaluate(const std::string& script, WebView::JavaScriptCompletion, dispatch::BackgroundWork::Token) override;

    // Input in device pixels.
    void pointer(bool motionOnly, int x, int y, bool pressed) override;
    void axis(int x, int y, double dx, double dy) override;
    void key(std::uint32_t keySymbol) override;
    void text(const std::string& utf8) override;

    // Called by the engine's signal handlers.
    void navigationRequested(void* decision, bool newWindow);
    void loadChanged(int event);
    bool loadFailed(const std::string& uri, const void* error);
    bool tlsFailed(const std::string& uri, void* certificate, unsigned flags);
    void stateChanged();
    void webProcessTerminated(int reason);
    void frameArrived(void* sharedMemoryBuffer);

private:
    void toMain(std::function<void(WebView&)>);
    void startSettling();
    bool settleTick();
    void endLoad();
    void retryAfterTLSCheck();
    void fitToWidth();

    std::weak_ptr<WebView> m_owner;
    WebKitWebView* m_view { nullptr };
    wpe_view_backend_exportable_fdo* m_exportable { nullptr };
    wpe_view_backend* m_backend { nullptr };
    FrameSink* m_sink { nullptr };

    bool m_scalesPageToFit { false };
    int m_width { 0 };
    bool m_inLoad { false };
    bool m_failed { false };
    bool m_reloadedAfterLoss { false };
    bool m_stopRequested { false };
    // A load retried after its certificate checked out against the application's authorities:
    // it is neither asked about again nor reported as a new start.
    std::string m_tlsRetryURI;
    bool m_tlsRetryStarting { false };
    int m_tlsRetries { 0 };
    // The address the application asked for last, until it has loaded: a load of it that WebKit
    // cancels without anything taking its place starts again (a few times).
    std::string m_requestedURI;
    int m_cancelRetries { 0 };
    bool m_retryingRequest { false };
    dispatch::BackgroundWork::Token m_loadToken;
    // Held from the end of a load until painting has settled (a frame, then a short quiet).
    dispatch::BackgroundWork::Token m_settleToken;
    GSource* m_settleTimer { nullptr };
    std::int64_t m_settleStart { 0 };
    std::int64_t m_lastFrame { 0 };
    int m_framesSinceLoad { 0 };
};

}
