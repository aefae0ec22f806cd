#pragma once

#include "platform/dispatch/BackgroundWork.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/gfx/Color.h"
#include "platform/net/URLRequest.h"
#include "platform/rx/Property.h"
#include "platform/ui/View.h"
#include "platform/web/HostFilter.h"
#include "platform/web/NavigationAction.h"
#include "platform/web/NavigationType.h"
#include "platform/web/WebViewDelegate.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace web {

namespace detail {
class Engine;
class Page;
class PageControl;
struct PageState;
}

// A web page, rendered by WPE WebKit on the web thread at the screen's scale and shown as this
// view's layer contents (a new image whenever the engine paints a frame). The view forwards its
// touches (a tap is a click, a drag scrolls), the wheel, and keys and text while it is the first
// responder. Main thread only; every answer about the page (address, title, progress, history)
// is the latest the engine reported.
//
// Server certificates are checked against the system's authorities and the authority file of
// net::TLSSettings; a certificate that passes neither fails the load (didFailLoadWithError).
//
// The engine is loaded the first time a web view is made (or by prepareEngine). When it cannot
// be (its module or a library it needs is missing), every load fails with an EngineErrorDomain
// error and scripts get that error too; the view shows nothing of its own.
class WebView : public ui::View {
public:
    static std::shared_ptr<WebView> create(const gfx::Rect& frame = {});
    ~WebView() override;

    // The error of a view whose engine could not be loaded (code 1, described "无法加载网页组件",
    // the loader's reason as the failure reason).
    static constexpr const char* EngineErrorDomain = "CratemillWebEngineErrorDomain";

    // Loads the engine off the main thread and gets it ready for the first page: the context made
    // and a web process (and the network process) started, which the pages then share. The
    // completion (main thread) says whether the engine is ready. Counts as background work until
    // then. Web views made before that load the engine themselves.
    static void prepareEngine(std::function<void(bool ready)> completion = nullptr);

    // The application's user agent, sent by every web view and seen by pages as
    // navigator.userAgent: "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148"
    // with this machine's system name and architecture.
    static std::string standardUserAgent();

    std::shared_ptr<WebViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // Main-frame navigations to hosts outside the filter are refused (none when unset).
    const std::optional<HostFilter>& hostFilter() const { return m_hostFilter; }
    void setHostFilter(std::optional<HostFilter> filter) { m_hostFilter = std::move(filter); }

    // The request's URL and header fields are sent (a GET).
    void loadRequest(const net::URLRequest&);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void reload();
    void stopLoading();
    void goBack();
    void goForward();
    bool canGoBack() const { return m_canGoBack; }
    bool canGoForward() const { return m_canGoForward; }
    bool isLoading() const { return m_loading; }

    // The address of the page shown (or being loaded), "" before the first load.
    const std::string& URL() const { return m_URL; }
    // The document's title, "" for a page without one.
    const std::string& title() const { return m_title; }
    // From 0 to 1 for the current load; the signal sends the current value, then every change.
    double estimatedProgress() const { return m_progress.get(); }
    rx::Signal<double> rx_estimatedProgress() const { return m_progress.signal(); }

    // Runs the script in the page's main frame. The completion (main thread) gets the result
    // as a Value (absent for undefined; objects and arrays as JSON would give them) or an error
    // (domain "WKErrorDomain", code 4, the exception's message as the description).
    using JavaScriptCompletion = std::function<void(const fnd::Value& result, const std::optional<fnd::Error>& error)>;
    void evaluateJavaScript(const std::string& script, JavaScriptCompletion = nullptr);

    // Wide pages are zoomed out to the view's width once they have loaded.
    bool scalesPageToFit() const { return m_scalesPageToFit; }
    void setScalesPageToFit(bool);
    // What shows where the page draws no background of its own (white at first).
    gfx::Color pageBackgroundColor() const { return m_pageBackground; }
    void setPageBackgroundColor(const gfx::Color&);

    // The frames the engine has painted so far (the latest is the layer's contents).
    std::size_t frameCount() const { return m_frameCount; }

    void layoutSubviews() override;
    void didMoveToWindow() override;
    void touchesBegan(const ui::TouchSet&, const ui::Event&) override;
    void touchesMoved(const ui::TouchSet&, const ui::Event&) override;
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override;
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override;
    bool scrollWheel(double dx, double dy) override;
    bool canBecomeFirstResponder() const override { return true; }
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    bool keyPressed(const ui::KeyPress&) override;

protected:
    WebView();
    friend class View;
    void didCreate() override;

private:
    friend class detail::Page;

    // Called by the page (main thread).
    void apply(const detail::PageState&);
    bool decideNavigation(const NavigationAction&);
    void pageDidStart();
    void pageDidFinish();
    void pageDidFail(const fnd::Error&);
    void showFrame(std::shared_ptr<gfx::Image>);

    // Opens the page (once) at the view's present size; every task posted to it comes after.
    void openPage();
    void post(std::function<void(detail::PageControl&)>);
    // A load without an engine fails (on the main loop, after the call returns).
    void postLoad(std::function<void(detail::PageControl&)>);
    fnd::Error engineError() const;

    detail::Engine* m_engine { nullptr };
    std::string m_engineFailure;
    std::shared_ptr<detail::PageControl> m_page;
    std::weak_ptr<WebViewDelegate> m_delegate;
    std::optional<HostFilter> m_hostFilter;

    std::string m_URL;
    std::string m_title;
    rx::Property<double> m_progress { 0.0 };
    bool m_canGoBack { false };
    bool m_canGoForward { false };
    bool m_loading { false };
    bool m_scalesPageToFit { false };
    gfx::Color m_pageBackground { 1, 1, 1 };
    std::size_t m_frameCount { 0 };
    gfx::Size m_sentSize;
    bool m_opened { false };
    bool m_openScheduled { false };

    // A touch that has not moved beyond the tap distance is a click; then it scrolls.
    std::optional<gfx::Point> m_touchStart;
    gfx::Point m_touchLast;
    bool m_panning { false };
};

}
