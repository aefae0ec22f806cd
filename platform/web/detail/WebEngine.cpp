#include "platform/web/detail/WebEngine.h"

#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>

#include <cstdio>
#include <cstdlib>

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
