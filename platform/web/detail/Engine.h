#pragma once

#include <functional>
#include <memory>
#include <string>

namespace web {
class WebView;
}

namespace web::detail {

class PageControl;

// What the web engine offers the web views. The engine (WPE WebKit with this folder's web thread
// and pages) is a module of its own, "cratemill_web_engine", loaded the first time a web view or
// the warm-up needs it; the web views reach it only through this interface and PageControl,
// never by name.
class Engine {
public:
    // The engine, loaded first when it is not yet (any thread); null, with the reason in
    // `failure`, when the module or a library it needs cannot be loaded.
    static Engine* load(std::string* failure = nullptr);

    // Runs the task on the web thread (from any thread; in order).
    virtual void post(std::function<void()> task) = 0;
    // The web-thread side of a new view, to be opened on the web thread.
    virtual std::shared_ptr<PageControl> makePage(std::weak_ptr<WebView> owner) = 0;
    // On the web thread: makes the context that every page shares and starts a web process (and
    // the network process) that the pages will use, then calls `ready` there. Later calls only
    // call `ready`, once the first warm-up is done.
    virtual void warmUp(std::function<void()> ready) = 0;
    // From any thread but the web thread: starts WebKit on the web thread, once per process (the
    // context every page shares, no web process), and returns when it is up. WebKit's start also
    // sets up the process-wide state its JavaScript engine expects before the engine is used
    // anywhere, the script runtime's own contexts included.
    virtual void start() = 0;

protected:
    ~Engine() = default;
};

}
