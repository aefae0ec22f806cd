#pragma once

#include "platform/foundation/Value.h"
#include "platform/script/Bridge.h"

#include <functional>
#include <memory>
#include <string>

// Internal to platform/script.
namespace script::detail {

// What the script runtime module offers: it makes the bridges. The module holds JavaScriptCore
// and the code of Bridge and the JavaScript thread; it is loaded the first time a bridge is made.
class Runtime {
public:
    // The runtime, loaded first when it is not yet (any thread); null, with the reason in
    // `failure`, when the module or a library it needs cannot be loaded.
    static Runtime* load(std::string* failure = nullptr);

    virtual std::shared_ptr<Bridge> makeBridge(std::string bundleURL, fnd::Value launchOptions) = 0;

protected:
    ~Runtime() = default;
};

// Where the console output and script errors of every bridge go (main thread), as set by
// Bridge::setConsoleHandler and Bridge::setErrorReporter; kept outside the module, so that they
// can be set before it is loaded.
std::function<void(ConsoleLevel, const fnd::Value&)>& consoleHandler();
std::function<void(const ScriptError&)>& errorReporter();

}
