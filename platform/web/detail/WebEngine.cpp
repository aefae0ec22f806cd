#include "platform/web/detail/WebEngine.h"

#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace web::detail {

WebEngine& WebEngine::shared()
{
    // Never destroyed: WebKit cannot be shut down and started again within a process.
    static WebEngine* engine = new WebEngine;
    return *engine;
}

WebEngine::WebEngine()
{
    // No accessibility bus is looked for (there is no assistive technology to talk to).
    setenv("NO_AT_BRIDGE", "1", 0);
    m_context = g_main_context_new();
    // Tasks posted before the thread runs wait in its context, so nothing here waits for it.
    std::thread thread([this] { run(); });
    m_threadId = thread.get_id();
    thread.detach();
}

void WebEngine::run()
{
    pthread_setname_np(pthread_self(), "web");
    g_main_context_push_thread_default(m_context);
    wpe_loader_init("libWPEBackend-fdo-1.0.so.1");
    wpe_fdo_initialize_shm();
    GMainLoop* loop = g_main_loop_new(m_context, FALSE);
    g_main_loop_run(loop);
}

void WebEngine::post(std::function<void()> task)
{
    // Always queued, also from the web thread itself, so that nothing runs re-entrantly.
    auto* heap = new std::function<void()>(std::move(task));
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, m_context);
    g_source_unref(source);
}

WebKitWebContext* WebEngine::context()
{
    if (m_webContext)
        return m_webContext;
    m_webContext = webkit_web_context_new_ephemeral();
    if (char* bwrap = g_find_program_in_path("bwrap")) {
        g_free(bwrap);
        webkit_web_context_set_sandbox_enabled(m_webContext, TRUE);
    } else {
        std::fprintf(stderr, "web: bubblewrap (bwrap) is not installed; web pages run without a sandbox\n");
    }
    webkit_web_context_set_cache_model(m_webContext, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    auto* manager = webkit_web_context_get_website_data_manager(m_webContext);
    webkit_website_data_manager_set_tls_errors_policy(manager, WEBKIT_TLS_ERRORS_POLICY_FAIL);
    return m_webContext;
}

}

namespace web::detail {

namespace {

// The hidden page's frames are handed straight back.
void dropFrame(void* data, wpe_fdo_shm_exported_buffer* buffer)
{
    auto* exportable = static_cast<wpe_view_backend_exportable_fdo*>(*static_cast<void**>(data));
    wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(exportable, buffer);
    wpe_view_backend_exportable_fdo_dispatch_frame_complete(exportable);
}

const wpe_view_backend_exportable_fdo_client dropFrames = { nullptr, nullptr, dropFrame, nullptr, nullptr };

// Text in the fonts the pages use most, Latin and Chinese.
const char* const WarmUpBody = "<body style='font-family:sans-serif'><p>Cratemill 门店订货</p>";

// The hidden page: its text, and, when the warm-up server runs at `serverURL`, a style sheet from
// that server over HTTP and one over HTTPS. The page itself has the address about:blank
// (WebKit never takes a first navigation from a view related to an about: page as cross-site, so
// every page shares the hidden page's web process whatever its host), while its two requests make
// the network process set up its HTTP stack and the system's proxy resolver (which takes longest,
// most of a second), then its TLS and the system's authorities. Nothing leaves the machine.
std::string warmUpPage(const std::string& serverURL)
{
    std::string page = "<html><head><meta name='viewport' content='width=device-width'>";
    if (serverURL.starts_with("http:")) {
        page += "<link rel='stylesheet' href='" + serverURL + "warm-up.css'>";
        page += "<link rel='stylesheet' href='https" + serverURL.substr(4) + "warm-up.css'>";
    }
    return page + "</head>" + WarmUpBody + "</body></html>";
}

// Answers every connection with an empty style sheet and closes it. The request is read first, so
// that closing the connection never resets it before the client has read the answer.
// A TLS handshake (the probe that sets up the network process's TLS) is closed unanswered.
gboolean answerWarmUpRequest(GSocketService*, GSocketConnection* connection, GObject*, gpointer)
{
    GSocket* socket = g_socket_connection_get_socket(connection);
    g_socket_set_timeout(socket, 2);
    std::string request;
    char buffer[1024];
    auto* input = g_io_stream_get_input_stream(G_IO_STREAM(connection));
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
        gssize n = g_input_stream_read(input, buffer, sizeof buffer, nullptr, nullptr);
        if (n <= 0)
            break;
        request.append(buffer, std::size_t(n));
        // A TLS record starts with its type: 22, a handshake.
        if (request[0] == '\x16') {
            g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
            return TRUE;
        }
    }
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/css\r\nCache-Control: no-store\r\nConnection: close\r\n"
                              "Content-Length: 0\r\n\r\n";
    auto* output = g_io_stream_get_output_stream(G_IO_STREAM(connection));
    g_output_stream_write_all(output, reply.data(), reply.size(), nullptr, nullptr, nullptr);
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    return TRUE;
}

// A server of the warm-up page's requests on a free port of the loopback interface (127.0.0.1 only), running
// on the calling thread's context; its address through `url`. Null when none can be opened.
GSocketService* startWarmUpServer(std::string& url)
{
    GSocketService* service = g_socket_service_new();
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    GSocketAddress* bound = nullptr;
    bool listening = g_socket_listener_add_address(G_SOCKET_LISTENER(service), address, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP,
        nullptr, &bound, nullptr);
    g_object_unref(address);
    g_object_unref(loopback);
    if (!listening) {
        g_object_unref(service);
        return nullptr;
    }
    url = "http://127.0.0.1:" + std::to_string(g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound))) + "/";
    g_object_unref(bound);
    g_signal_connect(service, "incoming", G_CALLBACK(answerWarmUpRequest), nullptr);
    g_socket_service_start(service);
    return service;
}

}

void WebEngine::warmUp(std::function<void()> ready)
{
    if (m_warm) {
        if (ready)
            ready();
        return;
    }
    if (ready)
        m_warmWaiting.push_back(std::move(ready));
    if (m_warmView)
        return;
    // The client data holds the exportable, which only exists once it is made.
    auto* slot = new void*(nullptr);
    auto* exportable = wpe_view_backend_exportable_fdo_create(&dropFrames, slot, 375 * 2, 667 * 2);
    *slot = exportable;
    auto* backend = wpe_view_backend_exportable_fdo_get_view_backend(exportable);
    auto* viewBackend = webkit_web_view_backend_new(backend,
        [](gpointer data) {
            auto* held = static_cast<void**>(data);
            wpe_view_backend_exportable_fdo_destroy(static_cast<wpe_view_backend_exportable_fdo*>(*held));
            delete held;
        },
        slot);
    m_warmView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", viewBackend, "web-context", context(), nullptr));
    wpe_view_backend_dispatch_set_device_scale_factor(backend, 2.0f);
    wpe_view_backend_add_activity_state(backend, wpe_view_activity_state_visible | wpe_view_activity_state_in_window);
    g_signal_connect(m_warmView, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        if (event == WEBKIT_LOAD_FINISHED)
            static_cast<WebEngine*>(data)->warmedUp();
    }), this);
    // Its requests fail or not: the page finishes either way (the TLS handshake is never answered).
    std::string serverURL;
    m_warmUpServer = startWarmUpServer(serverURL);
    webkit_web_view_load_html(m_warmView, warmUpPage(serverURL).c_str(), "about:blank");
}

void WebEngine::warmedUp()
{
    if (m_warm)
        return;
    m_warm = true;
    if (m_warmUpServer) {
        g_socket_service_stop(m_warmUpServer);
        g_socket_listener_close(G_SOCKET_LISTENER(m_warmUpServer));
        g_object_unref(m_warmUpServer);
        m_warmUpServer = nullptr;
    }
    // Hidden from now on: it only keeps the web process for the pages.
    wpe_view_backend_remove_activity_state(webkit_web_view_backend_get_wpe_backend(webkit_web_view_get_backend(m_warmView)),
        wpe_view_activity_state_visible);
    auto waiting = std::move(m_warmWaiting);
    m_warmWaiting.clear();
    for (auto& ready : waiting)
        ready();
}

}
