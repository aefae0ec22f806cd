#pragma once

#include <functional>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _WebKitWebContext WebKitWebContext;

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

private:
    WebEngine();
    void run();

    GMainContext* m_context { nullptr };
    WebKitWebContext* m_webContext { nullptr };
    std::thread::id m_threadId;
};

}
