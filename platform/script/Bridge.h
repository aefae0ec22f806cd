#pragma once

#include "platform/foundation/Value.h"
#include "platform/script/Module.h"
#include "platform/script/ScriptError.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace script {

class UIManager;
namespace detail {
class JSBridge;
class JSThread;
class Channel;
struct JSState;
}

enum class ConsoleLevel { Log, Warn, Error };

// One script runtime: a JavaScript thread with its own GLib main context and one JavaScriptCore
// context that runs one bundle. Scripts reach native code through NativeModules (a fresh
// instance of every registered module class plus the UI manager), and get setTimeout /
// setInterval on the process clock, console, fetch, JSON and promises.
//
// Main thread only, except where noted. Handlers run on the main thread.
//
// The runtime (JavaScriptCore with the bridge's code, detail::JSBridge, and the JavaScript
// thread) is a module of its own, "cratemill_script_runtime", loaded when the first bridge is
// made (or by prepareRuntime); code outside it reaches a bridge only through this class.
class Bridge : public std::enable_shared_from_this<Bridge> {
public:
    // The bundle is a file URL ("file:///...") or a plain path to a file. Null when the runtime
    // cannot be loaded (its module or a library it needs is missing); `failure` then says why.
    static std::shared_ptr<Bridge> create(std::string bundleURL, fnd::Value launchOptions = {}, std::string* failure = nullptr);
    // Loads the runtime on a worker, ahead of the first bridge.
    static void prepareRuntime();
    virtual ~Bridge() = default;

    const std::string& bundleURL() const { return m_bundleURL; }
    const fnd::Value& launchOptions() const { return m_launchOptions; }

    // Makes the modules, computes their constants, starts the thread and loads the bundle.
    virtual void start() = 0;
    // Stops the thread; nothing reaches scripts or handlers afterwards. The destructor does it too.
    virtual void invalidate() = 0;
    bool isValid() const { return m_valid; }
    // The bundle ran to its end without an error.
    bool isLoaded() const { return m_loaded; }

    const std::vector<std::shared_ptr<Module>>& modules() const { return m_modules; }
    virtual std::shared_ptr<Module> moduleForName(std::string_view name) const = 0;
    virtual std::shared_ptr<UIManager> uiManager() const = 0;

    // Calls globalThis[object][method](...arguments) in the script.
    virtual void enqueueJSCall(std::string object, std::string method, fnd::Value::Array arguments) = 0;
    // Reaches the listeners that scripts added with AppEvents.addListener(name, fn).
    virtual void sendAppEvent(std::string name, fnd::Value body = {}) = 0;
    // An event of a native view built by the UI manager, to the script's handler of that view.
    virtual void sendViewEvent(int tag, std::string name, fnd::Value body = {}) = 0;
    // Evaluates script text; the completion gets its value (as a Value through JSON) or the error.
    virtual void evaluate(std::string code, std::function<void(std::variant<fnd::Value, ScriptError>)> completion) = 0;

    void setLoadHandler(std::function<void()> handler) { m_loadHandler = std::move(handler); }
    // Every script error of this bridge, also those reported to the process-wide reporter.
    void setErrorHandler(std::function<void(const ScriptError&)> handler) { m_errorHandler = std::move(handler); }

    // Process-wide: where console output and script errors of every bridge go (main thread). The
    // console handler receives the arguments as a Value array (strings, numbers, objects).
    // Without one, console lines go to stderr with objects left out.
    static void setConsoleHandler(std::function<void(ConsoleLevel, const fnd::Value& arguments)>);
    static void setErrorReporter(std::function<void(const ScriptError&)>);

    // Internal to platform/script: runs a task on the JavaScript thread (any thread).
    virtual void postToJS(std::function<void(detail::JSState&)> task) = 0;
    const std::shared_ptr<detail::Channel>& channel() const { return m_channel; }
    // Internal: what the JavaScript thread asks of the main thread.
    virtual void reportError(ScriptError) = 0;
    virtual void didLoad() = 0;
    virtual void scheduleTimer(std::int64_t id, double milliseconds, bool repeats) = 0;
    virtual void clearTimer(std::int64_t id) = 0;
    virtual void startFetch(std::int64_t id, std::string url, std::string method, fnd::Value headers, fnd::Value body) = 0;

    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Internal: the runtime module's maker of bridges (create reaches it through the runtime).
    static std::shared_ptr<Bridge> make(std::string bundleURL, fnd::Value launchOptions);

private:
    friend class detail::JSBridge;
    Bridge(std::string bundleURL, fnd::Value launchOptions);

    std::string m_bundleURL;
    fnd::Value m_launchOptions;
    std::vector<std::shared_ptr<Module>> m_modules;
    std::shared_ptr<UIManager> m_uiManager;
    std::unique_ptr<detail::JSThread> m_thread;
    std::shared_ptr<detail::Channel> m_channel;
    std::map<std::int64_t, std::uint64_t> m_timers;
    std::function<void()> m_loadHandler;
    std::function<void(const ScriptError&)> m_errorHandler;
    bool m_valid { false };
    bool m_loaded { false };
    bool m_started { false };
};

}
