/*
 * Drives one WPE WebKit web view on the web thread on behalf of a WebView on the main thread.
 * WebKit paints into shared-memory buffers exported by the fdo backend, and each frame is copied
 * into a cairo image and posted to the owner. WebKit's signals (policy decisions, load events,
 * failures, property changes) become PageState snapshots, navigation questions and errors, all
 * sent to the main loop through toMain, which drops them once the owner is gone. Background-work
 * tokens keep the work count up from a load's start until its results are posted, and through a
 * settling period after a clean finish. open must run before the other calls do anything, and
 * close undoes it.
 */
#include "platform/web/detail/Page.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/net/TLSSettings.h"
#include "platform/net/URLError.h"
#include "platform/web/detail/WebEngine.h"

#include <wayland-server.h>
#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace web::detail {

// The exported-buffer client's data: outlives the page if WebKit keeps its view a little longer.
struct FrameSink {
    // Cleared by close, so a frame exported after the page has closed is still released but never
    // reaches the page.
    Page* page { nullptr };
    // Set right after the exportable is made; the release and frame-complete calls go through it.
    wpe_view_backend_exportable_fdo* exportable { nullptr };
};

namespace {

// Device scale factor given to the backend, and the scale each frame image is tagged with.
constexpr double Scale = 2.0;
// Painting counts as settled after this long without a new frame (or this long after a load
// that painted nothing new).
constexpr std::int64_t QuietMicroseconds = 60'000;
// Upper bound on settling: one second after the finish it ends whether frames are still arriving
// or none came at all.
constexpr std::int64_t NoFrameMicroseconds = 1'000'000;
// Caps both the certificate retries of one URI and the restarts of a cancelled request.
constexpr int MaxTLSRetries = 3;

// Event time in milliseconds from the monotonic clock, cut to the 32 bits the WPE input events
// carry.
std::uint32_t now()
{
    return std::uint32_t(g_get_monotonic_time() / 1000);
}

// Any kind not listed, WEBKIT_NAVIGATION_TYPE_OTHER included, becomes Other.
NavigationType navigationTypeOf(WebKitNavigationType type)
{
    switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
        return NavigationType::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
        return NavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
        return NavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
        return NavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
        return NavigationType::FormResubmitted;
    default:
        return NavigationType::Other;
    }
}

// Copies the URL, method and every header; a later value for a name already seen overwrites the
// earlier one.
net::URLRequest requestOf(WebKitURIRequest* request)
{
    net::URLRequest result;
    result.URL = webkit_uri_request_get_uri(request);
    if (const char* method = webkit_uri_request_get_http_method(request))
        result.HTTPMethod = method;
    if (auto* headers = webkit_uri_request_get_http_headers(request)) {
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, headers);
        const char* name;
        const char* value;
        while (soup_message_headers_iter_next(&iter, &name, &value))
            result.allHTTPHeaderFields[name] = value;
    }
    return result;
}

// The platform's URL-loading code for an engine error; 0 for errors that are no failure of
// the load (a navigation the application refused, a download it did not start).
std::int64_t urlErrorCode(const GError* error)
{
    // Network errors map by code; any code not listed is Unknown.
    if (error->domain == WEBKIT_NETWORK_ERROR) {
        switch (error->code) {
        case WEBKIT_NETWORK_ERROR_CANCELLED:
            return net::URLError::Cancelled;
        case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL:
            return net::URLError::UnsupportedURL;
        case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST:
            return -1100; // file does not exist
        case WEBKIT_NETWORK_ERROR_TRANSPORT:
            return net::URLError::CannotConnectToHost;
        default:
            return net::URLError::Unknown;
        }
    }
    // An interruption by a policy change, as when a navigation is refused here, gives 0 so that
    // loadFailed reports nothing; every other policy error except the restricted port counts as an
    // unsupported URL.
    if (error->domain == WEBKIT_POLICY_ERROR) {
        if (error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)
            return 0;
        if (error->code == WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT)
            return net::URLError::CannotConnectToHost;
        return net::URLError::UnsupportedURL;
    }
    if (error->domain == G_RESOLVER_ERROR)
        return net::URLError::CannotFindHost;
    if (error->domain == G_TLS_ERROR)
        return net::URLError::SecureConnectionFailed;
    // IO codes not listed fall through to Unknown below.
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_CONNECTION_REFUSED:
        case G_IO_ERROR_HOST_UNREACHABLE:
            return net::URLError::CannotConnectToHost;
        case G_IO_ERROR_NETWORK_UNREACHABLE:
            return net::URLError::NotConnectedToInternet;
        case G_IO_ERROR_TIMED_OUT:
            return net::URLError::TimedOut;
        case G_IO_ERROR_CONNECTION_CLOSED:
            return net::URLError::NetworkConnectionLost;
        case G_IO_ERROR_CANCELLED:
            return net::URLError::Cancelled;
        default:
            break;
        }
    }
    return net::URLError::Unknown;
}

// Certificate failures as the platform reports them.
std::int64_t certificateErrorCode(unsigned flags)
{
    // Checked in this order, so a certificate that is both expired and untrusted reports the bad
    // date.
    if (flags & G_TLS_CERTIFICATE_EXPIRED)
        return -1201; // the certificate has a bad date
    if (flags & G_TLS_CERTIFICATE_NOT_ACTIVATED)
        return -1204; // the certificate is not yet valid
    return -1202; // the certificate is untrusted
}

// Whether the server's certificate chains to an authority of the application's authority file
// and names the host.
bool trustedByApplication(const std::string& uri, GTlsCertificate* certificate)
{
    // A new database is read from the authority file on every call; no file, no certificate or a
    // file that cannot be read all mean untrusted.
    auto file = net::TLSSettings::certificateAuthorityFile();
    if (!file || !certificate)
        return false;
    GError* error = nullptr;
    GTlsDatabase* database = g_tls_file_database_new(file->c_str(), &error);
    if (!database) {
        g_clear_error(&error);
        return false;
    }
    // 443 is used only when the URI names no port; the identity lets the check match the host
    // name. If parsing fails, identity is null and the result is false even when the chain itself
    // verifies.
    GSocketConnectable* identity = g_network_address_parse_uri(uri.c_str(), 443, nullptr);
    GTlsCertificateFlags flags = g_tls_database_verify_chain(database, certificate, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER,
        identity, nullptr, G_TLS_DATABASE_VERIFY_NONE, nullptr, &error);
    bool trusted = !error && identity && flags == 0;
    g_clear_error(&error);
    if (identity)
        g_object_unref(identity);
    g_object_unref(database);
    return trusted;
}

void exportShmBuffer(void* data, wpe_fdo_shm_exported_buffer* buffer)
{
    // Runs for each exported frame. frameArrived copies the pixels before returning, so the buffer
    // is released and the frame completed at once, whether or not a page is still attached.
    auto* sink = static_cast<FrameSink*>(data);
    if (sink->page)
        sink->page->frameArrived(buffer);
    wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(sink->exportable, buffer);
    wpe_view_backend_exportable_fdo_dispatch_frame_complete(sink->exportable);
}

// Only the shared-memory export callback is set; the other buffer kinds stay null.
const wpe_view_backend_exportable_fdo_client frameClient = { nullptr, nullptr, exportShmBuffer, nullptr, nullptr };

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    // Responses are left to WebKit's default handling; navigation and new-window decisions are
    // taken over, and TRUE tells WebKit this handler will decide.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return FALSE;
    static_cast<Page*>(data)->navigationRequested(decision, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION);
    return TRUE;
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    static_cast<Page*>(data)->loadChanged(int(event));
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data)
{
    // loadFailed returns TRUE on every path, which stops any further handlers for the failure,
    // WebKit's own error page among them.
    return static_cast<Page*>(data)->loadFailed(uri ? uri : "", error);
}

gboolean onTLSFailed(WebKitWebView*, gchar* uri, GTlsCertificate* certificate, GTlsCertificateFlags flags, gpointer data)
{
    return static_cast<Page*>(data)->tlsFailed(uri ? uri : "", certificate, unsigned(flags));
}

void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data)
{
    static_cast<Page*>(data)->webProcessTerminated(int(reason));
}

void onStateChanged(GObject*, GParamSpec*, gpointer data)
{
    // Title, URI and progress notifications and every history change each send a full new
    // PageState.
    static_cast<Page*>(data)->stateChanged();
}

void onHistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer data)
{
    static_cast<Page*>(data)->stateChanged();
}

WebKitColor colorOf(const gfx::Color& color)
{
    // Channels are copied unchanged, in the 0 to 1 range WebKitColor uses (white is 1, 1, 1).
    return WebKitColor { color.red, color.green, color.blue, color.alpha };
}

}

Page::~Page() = default;

void Page::toMain(std::function<void(WebView&)> task)
{
    // Tasks reach the main loop in posting order and hold only a weak reference, so one that
    // arrives after the WebView is gone does nothing.
    dispatch::RunLoop::main().post([owner = m_owner, task = std::move(task)] {
        if (auto view = owner.lock())
            task(*view);
    });
}

void Page::open(int width, int height, const std::string& userAgent, const gfx::Color& background)
{
    auto& engine = WebEngine::shared();
    m_width = width;
    // The sink is deleted by the backend's destroy callback below, not by the page, so it may
    // outlive the page; close only detaches it.
    m_sink = new FrameSink { this, nullptr };
    // A width or height of 0 is raised to 1 until resize sends the real size.
    m_exportable = wpe_view_backend_exportable_fdo_create(&frameClient, m_sink, std::max(width, 1), std::max(height, 1));
    m_sink->exportable = m_exportable;
    m_backend = wpe_view_backend_exportable_fdo_get_view_backend(m_exportable);
    auto* backend = webkit_web_view_backend_new(m_backend,
        [](gpointer data) {
            auto* sink = static_cast<FrameSink*>(data);
            wpe_view_backend_exportable_fdo_destroy(sink->exportable);
            delete sink;
        },
        m_sink);
    // Developer tools, windows opened by scripts, console echo and cross access between file URLs
    // are all off.
    auto* settings = webkit_settings_new_with_settings("user-agent", userAgent.c_str(), "enable-developer-extras", FALSE,
        "javascript-can-open-windows-automatically", FALSE, "enable-write-console-messages-to-stdout", FALSE,
        "allow-file-access-from-file-urls", FALSE, "allow-universal-access-from-file-urls", FALSE, nullptr);
    // The page shares the web process that the warm-up started, when it ran.
    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", backend, "web-context", engine.context(),
        "settings", settings, "related-view", engine.relatedView(), nullptr));
    g_object_unref(settings);
    wpe_view_backend_dispatch_set_device_scale_factor(m_backend, float(Scale));
    // Marks the page as visible, focused and in a window for WebKit.
    wpe_view_backend_add_activity_state(m_backend,
        wpe_view_activity_state_visible | wpe_view_activity_state_focused | wpe_view_activity_state_in_window);
    setBackground(background);

    // Every handler gets this raw page pointer; close disconnects them all by that same pointer
    // before releasing the view, which keeps them from running on a closed page.
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(m_view, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(m_view, "load-failed-with-tls-errors", G_CALLBACK(onTLSFailed), this);
    g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
    g_signal_connect(m_view, "notify::title", G_CALLBACK(onStateChanged), this);
    g_signal_connect(m_view, "notify::uri", G_CALLBACK(onStateChanged), this);
    g_signal_connect(m_view, "notify::estimated-load-progress", G_CALLBACK(onStateChanged), this);
    // History changes come from the back-forward list rather than the view, so close disconnects
    // that object separately.
    g_signal_connect(webkit_web_view_get_back_forward_list(m_view), "changed", G_CALLBACK(onHistoryChanged), this);
}

void Page::close()
{
    if (m_settleTimer) {
        // The timer lives on the web thread's own context, not the default one.
        g_source_destroy(m_settleTimer);
        g_source_unref(m_settleTimer);
        m_settleTimer = nullptr;
    }
    // Both tokens are released so a closed page no longer holds the work count.
    m_settleToken.release();
    m_loadToken.release();
    // Without a successful open there is nothing more to undo, and a second close stops here too.
    if (!m_view)
        return;
    // Detached first, so a frame that WebKit exports during teardown is dropped.
    m_sink->page = nullptr;
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(m_view), this);
    g_signal_handlers_disconnect_by_data(m_view, this);
    webkit_web_view_stop_loading(m_view);
    g_object_unref(m_view);
    m_view = nullptr;
}

void Page::load(const net::URLRequest& request, dispatch::BackgroundWork::Token token)
{
    if (!m_view)
        return;
    // A new load of the application's replaces a retry on its way.
    m_tlsRetryURI.clear();
    // The token passed in replaces any earlier one, so only the latest load holds the work count.
    m_loadToken = std::move(token);
    // Kept so loadFailed can restart exactly this URL if WebKit cancels it, and so the restart
    // passes navigationRequested without asking again; cleared when a load finishes cleanly.
    m_requestedURI = request.URL;
    m_cancelRetries = 0;
    auto* uriRequest = webkit_uri_request_new(request.URL.c_str());
    // Headers are set one by one, so an application value replaces any default of the same name;
    // the method is not copied, so the load is a GET.
    if (auto* headers = webkit_uri_request_get_http_headers(uriRequest)) {
        for (auto& [name, value] : request.allHTTPHeaderFields)
            soup_message_headers_replace(headers, name.c_str(), value.c_str());
    }
    webkit_web_view_load_request(m_view, uriRequest);
    g_object_unref(uriRequest);
}

void Page::loadHTML(const std::string& html, const std::string& baseURL, dispatch::BackgroundWork::Token token)
{
    if (!m_view)
        return;
    // A new load of the application's replaces a retry on its way.
    m_tlsRetryURI.clear();
    m_loadToken = std::move(token);
    // An empty base URL is passed as null rather than as an empty string.
    webkit_web_view_load_html(m_view, html.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
}

void Page::reload(dispatch::BackgroundWork::Token token)
{
    if (!m_view)
        return;
    // A new load of the application's replaces a retry on its way.
    m_tlsRetryURI.clear();
    m_loadToken = std::move(token);
    webkit_web_view_reload(m_view);
}

void Page::stop()
{
    if (!m_view)
        return;
    m_tlsRetryURI.clear();
    // Only a stop during a load makes the next cancellation the application's; with no load
    // running the flag stays false.
    m_stopRequested = m_inLoad;
    webkit_web_view_stop_loading(m_view);
}

void Page::goBack(dispatch::BackgroundWork::Token token)
{
    // With no history in that direction nothing happens and the token is simply dropped.
    if (!m_view || !webkit_web_view_can_go_back(m_view))
        return;
    m_loadToken = std::move(token);
    webkit_web_view_go_back(m_view);
}

void Page::goForward(dispatch::BackgroundWork::Token token)
{
    if (!m_view || !webkit_web_view_can_go_forward(m_view))
        return;
    m_loadToken = std::move(token);
    webkit_web_view_go_forward(m_view);
}

void Page::resize(int width, int height)
{
    // The width is kept for fitToWidth even before open; the backend hears the size only once it
    // exists.
    m_width = width;
    if (m_backend)
        wpe_view_backend_dispatch_set_size(m_backend, std::max(width, 1), std::max(height, 1));
}

void Page::setBackground(const gfx::Color& color)
{
    if (!m_view)
        return;
    auto background = colorOf(color);
    webkit_web_view_set_background_color(m_view, &background);
}

void Page::navigationRequested(void* decisionPointer, bool newWindow)
{
    auto* decision = WEBKIT_POLICY_DECISION(decisionPointer);
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    auto request = requestOf(webkit_navigation_action_get_request(action));
    if (newWindow) {
        // No second window: a page that opens one loads the address here instead (asked about
        // like any other navigation).
        webkit_policy_decision_ignore(decision);
        net::URLRequest here;
        here.URL = request.URL;
        // The new load holds a token of its own, since no caller supplied one.
        load(here, dispatch::BackgroundWork::hold());
        return;
    }
    // Restarts the page began itself, a certificate retry or the restart of a cancelled request,
    // go through without asking the application; the restart flag is cleared after one use, the
    // certificate retry URI is not.
    if ((!m_tlsRetryURI.empty() && request.URL == m_tlsRetryURI) || (m_retryingRequest && request.URL == m_requestedURI)) {
        m_retryingRequest = false;
        webkit_policy_decision_use(decision);
        return;
    }
    NavigationAction navigation;
    navigation.type = navigationTypeOf(webkit_navigation_action_get_navigation_type(action));
    navigation.isRedirect = webkit_navigation_action_is_redirect(action);
    if (navigation.isRedirect) {
        // The view's address follows the main frame alone: it has already moved to the target of
        // a main-frame redirect when the engine asks, and the main resource is still the request
        // that was answered with the redirect.
        const char* shown = webkit_web_view_get_uri(m_view);
        auto* resource = webkit_web_view_get_main_resource(m_view);
        const char* answered = resource ? webkit_web_resource_get_uri(resource) : nullptr;
        // Example: a request for A answered with a redirect to B arrives as request B; the view
        // already shows B and the main resource is still A, so redirectedFrom is A. Otherwise it
        // stays unset.
        if (shown && request.URL == shown && answered && request.URL != answered)
            navigation.redirectedFrom = answered;
    }
    navigation.request = std::move(request);
    // The decision is kept alive through the round trip to the main thread and back, until use or
    // ignore is called on it.
    g_object_ref(decision);
    // This token covers the question itself, until its answer has been applied on the web thread.
    auto token = dispatch::BackgroundWork::hold();
    auto self = shared_from_this();
    dispatch::RunLoop::main().post([owner = m_owner, self, decision, navigation = std::move(navigation), token]() mutable {
        bool allowed = false;
        // A WebView already gone counts as a refusal.
        if (auto view = owner.lock())
            allowed = view->decideNavigation(navigation);
        WebEngine::shared().post([self, decision, allowed, token]() mutable {
            if (allowed) {
                // The load holds the work count from here on.
                if (!self->m_loadToken.active())
                    self->m_loadToken = dispatch::BackgroundWork::hold();
                webkit_policy_decision_use(decision);
            } else {
                webkit_policy_decision_ignore(decision);
                // A refusal that interrupted no load ends the work count here; one refused during
                // a load leaves the token to that load's end.
                if (!self->m_inLoad)
                    self->m_loadToken.release();
            }
            g_object_unref(decision);
            token.release();
        });
    });
}

void Page::loadChanged(int event)
{
    switch (WebKitLoadEvent(event)) {
    case WEBKIT_LOAD_STARTED:
        // Reset so this load's finish can tell a clean end from one after loadFailed or tlsFailed.
        m_inLoad = true;
        m_failed = false;
        if (!m_loadToken.active())
            m_loadToken = dispatch::BackgroundWork::hold();
        stateChanged();
        // A restart the page made itself updates the state but does not tell the WebView of a
        // second start.
        if (m_tlsRetryStarting) {
            m_tlsRetryStarting = false;
            break;
        }
        toMain([](WebView& view) { view.pageDidStart(); });
        break;
    case WEBKIT_LOAD_REDIRECTED:
    case WEBKIT_LOAD_COMMITTED:
        stateChanged();
        break;
    case WEBKIT_LOAD_FINISHED:
        m_inLoad = false;
        // A clean finish allows one reload again after a lost web process.
        if (!m_failed)
            m_reloadedAfterLoss = false;
        if (m_tlsRetryStarting) {
            // The first attempt ended; the retry keeps the work count.
            stateChanged();
            break;
        }
        // WebKit sends FINISHED after a failure too; only a clean end clears the retry
        // bookkeeping, zooms to fit, reports the finish and starts settling.
        if (!m_failed) {
            m_requestedURI.clear();
            m_tlsRetryURI.clear();
            m_tlsRetries = 0;
            if (m_scalesPageToFit)
                fitToWidth();
            toMain([](WebView& view) { view.pageDidFinish(); });
            startSettling();
        }
        // Either way the final state is posted and the load token released.
        endLoad();
        break;
    }
}

bool Page::loadFailed(const std::string& uri, const void* errorPointer)
{
    auto* error = static_cast<const GError*>(errorPointer);
    // Order matters: a cancelled certificate retry is tried again first, then other cancellations
    // are handled, and only then is a failure reported.
    auto code = urlErrorCode(error);
    if (!m_tlsRetryURI.empty() && code == net::URLError::Cancelled && m_tlsRetries < MaxTLSRetries) {
        // WebKit dropped the retry while it finished off the first attempt: once more.
        retryAfterTLSCheck();
        return TRUE;
    }
    if (code == net::URLError::Cancelled && !m_stopRequested) {
        // WebKit ends provisional loads that a newer navigation replaced (or that move to
        // another content process) as cancelled; only a stop the application asked for is a
        // failure of the page. When nothing took the cancelled load's place, it starts again.
        m_failed = true;
        // Only the URL the application asked for is restarted, at most MaxTLSRetries times; the
        // third cancellation of the same request still restarts it, the fourth is dropped with no
        // report.
        if (uri == m_requestedURI && m_cancelRetries < MaxTLSRetries) {
            ++m_cancelRetries;
            if (!m_loadToken.active())
                m_loadToken = dispatch::BackgroundWork::hold();
            // The timer holds only a weak reference, freed by its destroy callback, so a page
            // released within the 50 ms is never touched.
            auto* page = new std::weak_ptr<Page>(weak_from_this());
            GSource* source = g_timeout_source_new(50);
            g_source_set_callback(source,
                [](gpointer data) -> gboolean {
                    auto page = static_cast<std::weak_ptr<Page>*>(data)->lock();
                    // Restarts only if nothing else began loading in the meantime and the request
                    // is still pending; otherwise an idle page ends its load here.
                    if (page && page->m_view && !page->m_inLoad && !page->m_requestedURI.empty()) {
                        auto* request = webkit_uri_request_new(page->m_requestedURI.c_str());
                        page->m_retryingRequest = true;
                        page->m_tlsRetryStarting = true; // its start is no new start

                        webkit_web_view_load_request(page->m_view, request);
                        g_object_unref(request);
                    } else if (page && !page->m_inLoad) {
                        page->endLoad();
                    }
                    return G_SOURCE_REMOVE;
                },
                page, [](gpointer data) { delete static_cast<std::weak_ptr<Page>*>(data); });
            // Attached to the web thread's own context, the one the view's signals run on.
            g_source_attach(source, WebEngine::shared().mainContext());
            g_source_unref(source);
        }
        return TRUE;
    }
    // A real failure: the stop flag is used up, the retry state dropped and, unless the code is 0,
    // the WebView gets the error.
    m_stopRequested = false;
    m_failed = true;
    m_tlsRetryURI.clear();
    m_tlsRetryStarting = false;
    if (code == 0)
        return TRUE;
    auto failure = net::URLError::make(code, std::string(error->message), uri);
    toMain([failure](WebView& view) { view.pageDidFail(failure); });
    return TRUE;
}

bool Page::tlsFailed(const std::string& uri, void* certificatePointer, unsigned flags)
{
    auto* certificate = G_TLS_CERTIFICATE(certificatePointer);
    // Set first so the FINISHED that follows this failure skips the clean-finish work.
    m_failed = true;
    // Only certificates the system authorities rejected arrive here; the application's authority
    // file gets a second look, and after three retries of one URI the failure is reported.
    if (m_tlsRetries < MaxTLSRetries && trustedByApplication(uri, certificate)) {
        // Trusted by the application's own authorities: WebKit is told to accept this
        // certificate for the host, and the load starts again.
        GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
        if (parsed) {
            webkit_web_context_allow_tls_certificate_for_host(WebEngine::shared().context(), certificate, g_uri_get_host(parsed));
            g_uri_unref(parsed);
            // The counter starts over for a different URI, so each address gets its own three
            // tries.
            if (m_tlsRetryURI != uri)
                m_tlsRetries = 0;
            m_tlsRetryURI = uri;
            retryAfterTLSCheck();
            return TRUE;
        }
    }
    // Reached when retries are used up, the application's authorities reject the certificate too,
    // or the URI does not parse.
    m_tlsRetryURI.clear();
    m_tlsRetryStarting = false;
    auto failure = net::URLError::make(certificateErrorCode(flags), "The server's certificate is not trusted", uri);
    toMain([failure](WebView& view) { view.pageDidFail(failure); });
    return TRUE;
}

void Page::retryAfterTLSCheck()
{
    // Counted before scheduling, so the delay grows with each try: 10 ms, then 20, then 30.
    ++m_tlsRetries;
    m_tlsRetryStarting = true;
    if (!m_loadToken.active())
        m_loadToken = dispatch::BackgroundWork::hold();
    // Started from the loop, once WebKit has finished off the failed attempt (a load started
    // inside its failure signal can be cancelled with it); a little later on each further try,
    // so that the accepted certificate has reached the network process.
    auto* page = new std::weak_ptr<Page>(weak_from_this());
    GSource* source = g_timeout_source_new(10 * m_tlsRetries);
    g_source_set_callback(source,
        [](gpointer data) -> gboolean {
            // Skipped when the page is gone or a newer application load, a stop or a reported
            // failure has cleared the retry URI.
            if (auto page = static_cast<std::weak_ptr<Page>*>(data)->lock(); page && page->m_view && !page->m_tlsRetryURI.empty()) {
                auto* request = webkit_uri_request_new(page->m_tlsRetryURI.c_str());
                webkit_web_view_load_request(page->m_view, request);
                g_object_unref(request);
            }
            return G_SOURCE_REMOVE;
        },
        page, [](gpointer data) { delete static_cast<std::weak_ptr<Page>*>(data); });
    g_source_attach(source, WebEngine::shared().mainContext());
    g_source_unref(source);
}

void Page::webProcessTerminated(int reason)
{
    std::fprintf(stderr, "web: the page's web content process ended (%s)\n",
        reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "out of memory" : "ended");
    // An ending asked for through the API is not treated as a loss.
    if (!m_view || reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
        return;
    // The page is loaded once more in a new process; a second loss in a row is the page's failure.
    const char* uri = webkit_web_view_get_uri(m_view);
    // The first loss of a page with an address reloads it in a new process; a loss with no
    // address, or a second loss before a clean finish, fails with NetworkConnectionLost.
    if (!m_reloadedAfterLoss && uri && *uri) {
        m_reloadedAfterLoss = true;
        if (!m_loadToken.active())
            m_loadToken = dispatch::BackgroundWork::hold();
        webkit_web_view_reload(m_view);
        return;
    }
    m_inLoad = false;
    auto failure = net::URLError::make(net::URLError::NetworkConnectionLost, "The page's content process ended", uri ? uri : "");
    toMain([failure](WebView& view) { view.pageDidFail(failure); });
    endLoad();
}

void Page::endLoad()
{
    stateChanged();
    // Posted after the results above: the work count ends once they are on the main loop.
    m_loadToken.release();
}

void Page::stateChanged()
{
    if (!m_view)
        return;
    // A full snapshot is built every time; loading is the page's own m_inLoad rather than anything
    // WebKit reports.
    PageState state;
    if (const char* uri = webkit_web_view_get_uri(m_view))
        state.URL = uri;
    if (const char* title = webkit_web_view_get_title(m_view))
        state.title = title;
    state.progress = webkit_web_view_get_estimated_load_progress(m_view);
    state.canGoBack = webkit_web_view_can_go_back(m_view);
    state.canGoForward = webkit_web_view_can_go_forward(m_view);
    state.loading = m_inLoad;
    toMain([state](WebView& view) { view.apply(state); });
}

void Page::fitToWidth()
{
    // The width is copied to the heap so the callback uses the width at the time of asking and
    // never touches the page; the callback frees it.
    auto* viewWidth = new double(m_width);
    webkit_web_view_run_javascript(m_view,
        "Math.max(document.documentElement.scrollWidth, document.body ? document.body.scrollWidth : 0)", nullptr,
        [](GObject* object, GAsyncResult* result, gpointer data) {
            std::unique_ptr<double> width(static_cast<double*>(data));
            auto* view = WEBKIT_WEB_VIEW(object);
            GError* error = nullptr;
            WebKitJavascriptResult* value = webkit_web_view_run_javascript_finish(view, result, &error);
            if (!value) {
                g_clear_error(&error);
                return;
            }
            double contentWidth = jsc_value_to_double(webkit_javascript_result_get_js_value(value));
            webkit_javascript_result_unref(value);
            double zoom = webkit_web_view_get_zoom_level(view);
            // Only zooms out, and only when the content is wider by more than half a unit: a view
            // 400 wide with content 1000 wide at zoom 1.0 gets zoom 0.4.
            if (contentWidth > 0 && *width > 0 && contentWidth > *width + 0.5)
                webkit_web_view_set_zoom_level(view, zoom * *width / contentWidth);
        },
        viewWidth);
}

void Page::evaluate(const std::string& script, WebView::JavaScriptCompletion completion, dispatch::BackgroundWork::Token token)
{
    struct Call {
        std::weak_ptr<WebView> owner;
        WebView::JavaScriptCompletion completion;
        dispatch::BackgroundWork::Token token;
    };
    // The record carries the owner, completion and token through WebKit's callback, which deletes
    // it.
    auto* call = new Call { m_owner, std::move(completion), std::move(token) };
    if (!m_view) {
        delete call;
        return;
    }
    webkit_web_view_run_javascript(m_view, script.c_str(), nullptr,
        [](GObject* object, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Call> call(static_cast<Call*>(data));
            GError* error = nullptr;
            WebKitJavascriptResult* value = webkit_web_view_run_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
            fnd::Value output;
            std::optional<fnd::Error> failure;
            if (value) {
                JSCValue* js = webkit_javascript_result_get_js_value(value);
                // Undefined and functions give an empty Value; anything else goes through JSON, so
                // a value that yields no JSON or unparsable output also stays empty.
                if (!jsc_value_is_undefined(js) && !jsc_value_is_function(js)) {
                    char* json = jsc_value_to_json(js, 0);
                    if (json) {
                        if (auto parsed = fnd::Value::parseJson(json))
                            output = std::move(*parsed);
                        g_free(json);
                    }
                }
                webkit_javascript_result_unref(value);
            } else {
                // Any failure of the script run becomes code 4 in WKErrorDomain, with WebKit's
                // message when there is one.
                failure = fnd::Error::make("WKErrorDomain", 4, std::string(error ? error->message : "A JavaScript exception occurred"));
                g_clear_error(&error);
            }
            if (call->completion) {
                // The completion runs on the main loop, and only while the WebView still lives.
                dispatch::RunLoop::main().post([owner = call->owner, completion = std::move(call->completion), output, failure] {
                    if (owner.lock())
                        completion(output, failure);
                });
            }
            // Released after the result is posted, so the work count covers its delivery.
            call->token.release();
        },
        call);
}

void Page::pointer(bool motionOnly, int x, int y, bool pressed)
{
    if (!m_backend)
        return;
    wpe_input_pointer_event event {};
    event.type = motionOnly ? wpe_input_pointer_event_type_motion : wpe_input_pointer_event_type_button;
    event.time = now();
    event.x = x;
    event.y = y;
    // A motion event carries no button; a button event is the primary button, pressed or released,
    // with the button1 modifier while pressed.
    event.button = motionOnly ? 0 : 1;
    event.state = pressed ? 1 : 0;
    if (pressed)
        event.modifiers = wpe_input_pointer_modifier_button1;
    wpe_view_backend_dispatch_pointer_event(m_backend, &event);
}

void Page::axis(int x, int y, double dx, double dy)
{
    if (!m_backend)
        return;
    wpe_input_axis_2d_event event {};
    // A smooth two-axis scroll: both deltas travel in one event at the given point.
    event.base.type = wpe_input_axis_event_type(wpe_input_axis_event_type_mask_2d | wpe_input_axis_event_type_motion_smooth);
    event.base.time = now();
    event.base.x = x;
    event.base.y = y;
    event.x_axis = dx;
    event.y_axis = dy;
    wpe_view_backend_dispatch_axis_event(m_backend, &event.base);
}

void Page::key(std::uint32_t keySymbol)
{
    if (!m_backend)
        return;
    // The engine also wants the key's hardware code, as a keyboard would send it.
    std::uint32_t hardwareCode = 0;
    wpe_input_xkb_keymap_entry* entries = nullptr;
    std::uint32_t count = 0;
    // The first keymap entry for the symbol gives the hardware code, which stays 0 when there is
    // none; the entry array is freed here.
    wpe_input_xkb_context_get_entries_for_key_code(wpe_input_xkb_context_get_default(), keySymbol, &entries, &count);
    if (count > 0)
        hardwareCode = entries[0].hardware_key_code;
    std::free(entries);
    // Each key goes out as a press and then a release, with no modifiers.
    for (bool pressed : { true, false }) {
        wpe_input_keyboard_event event { now(), keySymbol, hardwareCode, pressed, 0 };
        wpe_view_backend_dispatch_keyboard_event(m_backend, &event);
    }
}

void Page::text(const std::string& utf8)
{
    const char* p = utf8.c_str();
    while (*p) {
        // Decoding stops at the first invalid or incomplete sequence, and the characters before it
        // are still sent; each character becomes its key symbol and one key press.
        gunichar c = g_utf8_get_char_validated(p, -1);
        if (c == gunichar(-1) || c == gunichar(-2))
            break;
        key(wpe_unicode_to_key_code(c));
        p = g_utf8_next_char(p);
    }
}

void Page::frameArrived(void* bufferPointer)
{
    auto* shm = wpe_fdo_shm_exported_buffer_get_shm_buffer(static_cast<wpe_fdo_shm_exported_buffer*>(bufferPointer));
    if (!shm)
        return;
    int width = wl_shm_buffer_get_width(shm);
    int height = wl_shm_buffer_get_height(shm);
    int stride = wl_shm_buffer_get_stride(shm);
    auto format = wl_shm_buffer_get_format(shm);
    // Only 32-bit ARGB and XRGB buffers are taken; anything else is skipped and not counted as a
    // frame.
    if (width <= 0 || height <= 0 || (format != WL_SHM_FORMAT_ARGB8888 && format != WL_SHM_FORMAT_XRGB8888))
        return;
    cairo_surface_t* surface = cairo_image_surface_create(format == WL_SHM_FORMAT_ARGB8888 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(surface);
    auto* target = cairo_image_surface_get_data(surface);
    int targetStride = cairo_image_surface_get_stride(surface);
    // Rows are copied one at a time because the buffer's stride and cairo's may differ; each
    // copies width × 4 bytes, 3200 for an 800-wide frame.
    wl_shm_buffer_begin_access(shm);
    auto* source = static_cast<const unsigned char*>(wl_shm_buffer_get_data(shm));
    for (int row = 0; row < height; ++row)
        std::memcpy(target + std::size_t(row) * targetStride, source + std::size_t(row) * stride, std::size_t(width) * 4);
    wl_shm_buffer_end_access(shm);
    cairo_surface_mark_dirty(surface);
    auto image = gfx::Image::adoptSurface(surface, Scale);
    toMain([image](WebView& view) { view.showFrame(image); });
    // The time and count feed settleTick.
    m_lastFrame = g_get_monotonic_time();
    ++m_framesSinceLoad;
}

void Page::startSettling()
{
    m_framesSinceLoad = 0;
    m_settleStart = g_get_monotonic_time();
    // A later finish restarts the window but keeps the existing token and timer, so only one timer
    // runs.
    if (!m_settleToken.active())
        m_settleToken = dispatch::BackgroundWork::hold();
    if (m_settleTimer)
        return;
    // Ticks every 20 ms (60 000 µs / 3000).
    GSource* source = g_timeout_source_new(QuietMicroseconds / 3000);
    g_source_set_callback(source,
        [](gpointer data) -> gboolean { return static_cast<Page*>(data)->settleTick() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE; },
        this, nullptr);
    g_source_attach(source, WebEngine::shared().mainContext());
    m_settleTimer = source;
}

bool Page::settleTick()
{
    auto time = g_get_monotonic_time();
    // Settled once a frame has come since the finish and none for 60 ms, or one second after the
    // finish in any case: with frames at 100 and 140 ms, the tick at 200 ms sees 60 ms of quiet
    // and ends.
    bool quiet = m_framesSinceLoad > 0 && time - m_lastFrame >= QuietMicroseconds;
    if (!quiet && time - m_settleStart < NoFrameMicroseconds)
        return true;
    // Returning false removes the source; this drops the page's own reference to it and ends the
    // settle token.
    g_source_unref(m_settleTimer);
    m_settleTimer = nullptr;
    m_settleToken.release();
    return false;
}

}
