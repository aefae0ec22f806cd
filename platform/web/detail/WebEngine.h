#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

typedef struct _GMainContext GMainContext;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _GSocketService GSocketService;

namespace web::detail {

// The one thread that WebKit and every object of it live on, with a GLib main context of its
// own. Started on first use; lives for the process.
class WebEngine {
public:
    static WebEngine& shared();

    // Runs the task on the web thread (from any thread; in order).
    void post(std::function<void()> task);
    bool isWebThread() const { return std::this_thread::get_id() == m_threadId; }

    // Web thread only: the context that every page shares (ephemeral: nothing is written to
    // disk), its web content processes sandboxed when bubblewrap is installed.
    WebKitWebContext* context();
    GMainContext* mainContext() const { return m_context; }

    // Web thread only: makes the context and a hidden page at about:blank, which starts the web
    // process and the network process, lays out a little text and asks a server of its own on the
    // loopback interface for a file over HTTP and for one over HTTPS (whose TLS handshake the
    // server leaves unanswered), so that the first page the user opens finds them running and set
    // up; `ready` runs on the web thread once that is done (at once when it was already).
    void warmUp(std::function<void()> ready);
    // Web thread only: the hidden page whose web process the pages share, once warmUp began. Its
    // address stays about:blank, so that WebKit lets a related page's first navigation to any
    // site stay in that process.
    WebKitWebView* relatedView() const { return m_warmView; }

private:
    WebEngine();
    void run();
    void warmedUp();

    GMainContext* m_context { nullptr };
    WebKitWebContext* m_webContext { nullptr };
    std::thread::id m_threadId;
    WebKitWebView* m_warmView { nullptr };
    GSocketService* m_warmUpServer { nullptr };
    bool m_warm { false };
    std::vector<std::function<void()>> m_warmWaiting;
};

}
