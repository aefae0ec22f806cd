/*
 * Finds the script runtime by loading its module, and keeps the console handler and error reporter
 * in function-local statics so that Bridge's static setters work before the module is loaded.
 * Bridge::create hands bridge making to the loaded runtime and returns null when loading fails.
 */
#include "platform/script/detail/Runtime.h"

#include "platform/dispatch/Queue.h"
#include "platform/foundation/LoadableModule.h"

namespace script {

namespace detail {

Runtime* Runtime::load(std::string* failure)
{
    // On failure the object is null, and the reason is copied only when the caller gave somewhere
    // to put it.
    auto outcome = fnd::LoadableModule::open("cratemill_script_runtime", "cratemill_script_runtime");
    if (!outcome.object && failure)
        *failure = outcome.failure;
    return static_cast<Runtime*>(outcome.object);
}

std::function<void(ConsoleLevel, const fnd::Value&)>& consoleHandler()
{
    static std::function<void(ConsoleLevel, const fnd::Value&)> handler;
    return handler;
}

std::function<void(const ScriptError&)>& errorReporter()
{
    static std::function<void(const ScriptError&)> reporter;
    return reporter;
}

}

// The parts of Bridge that do not need the runtime.

std::shared_ptr<Bridge> Bridge::create(std::string bundleURL, fnd::Value launchOptions, std::string* failure)
{
    auto* runtime = detail::Runtime::load(failure);
    return runtime ? runtime->makeBridge(std::move(bundleURL), std::move(launchOptions)) : nullptr;
}

void Bridge::prepareRuntime()
{
    // Starts the load on a global queue and discards any failure.
    dispatch::Queue::global().post([] { detail::Runtime::load(); });
}

void Bridge::setConsoleHandler(std::function<void(ConsoleLevel, const fnd::Value&)> handler)
{
    detail::consoleHandler() = std::move(handler);
}

void Bridge::setErrorReporter(std::function<void(const ScriptError&)> reporter)
{
    detail::errorReporter() = std::move(reporter);
}

}
