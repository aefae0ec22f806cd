// The entry of the web engine module (built into cratemill_web_engine.so, not into the library).

#include "platform/web/detail/Engine.h"
#include "platform/web/detail/Page.h"
#include "platform/web/detail/WebEngine.h"

#include <future>
#include <mutex>

namespace web::detail {

namespace {

// Every call goes straight to the shared WebEngine and this class keeps no state of its own, so
// the single instance made below serves the whole process.
class WebKitEngine final : public Engine {
public:
    void post(std::function<void()> task) override { WebEngine::shared().post(std::move(task)); }

    std::shared_ptr<PageControl> makePage(std::weak_ptr<WebView> owner) override { return std::make_shared<Page>(std::move(owner)); }

    void warmUp(std::function<void()> ready) override
    {
        WebEngine::shared().post([ready = std::move(ready)]() mutable { WebEngine::shared().warmUp(std::move(ready)); });
    }

    void start() override
    {
        static std::once_flag started;
        std::call_once(started, [] {
            std::promise<void> up;
            auto done = up.get_future();
            // The caller blocks on the future until the web thread has made the shared context,
            // which is why the promise can be captured by reference. Called on the web thread
            // itself, the wait could never end.
            WebEngine::shared().post([&up] {
                WebEngine::shared().context();
                up.set_value();
            });
            done.wait();
        });
    }
};

}

}

extern "C" __attribute__((visibility("default"))) void* cratemill_web_engine()
{
    // Made once and never deleted, so the pointer the loader keeps stays valid for the rest of the
    // process.
    static auto* engine = new web::detail::WebKitEngine;
    return static_cast<web::detail::Engine*>(engine);
}
