#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Properties.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace script {

class Bridge;
namespace detail {
class JSBridge;
}

// The kinds of argument an exported method takes. A script value of another kind is a script
// error in the calling script (a TypeError), and the method does not run. Null (or a missing
// argument) is accepted for every kind and arrives as an absent Value.
enum class ArgType { Any, String, Number, Boolean, Array, Dictionary };

// The settling half of a promise method: exactly one of resolve() and reject() counts; later calls
// are ignored. Both may be called from any thread.
class Promise {
public:
    virtual ~Promise() = default;
    virtual void resolve(fnd::Value) = 0;
    // The script receives an Error whose message is `message`, with `code` and the error's domain,
    // code and user info.
    virtual void reject(std::string code, std::string message, std::optional<fnd::Error> = {}) = 0;
};

// Where a module's methods run: on the main thread, or on a serial queue of the module's own.
enum class MethodQueue { Main, Own };

// One exported method: the name scripts call, the argument kinds and the native body. A promise
// method receives its Promise after the declared arguments (scripts get a promise back).
struct ExportedMethod {
    std::string name;
    std::vector<ArgType> arguments;
    std::function<void(const fnd::Value::Array& arguments)> body;
    std::function<void(const fnd::Value::Array& arguments, std::shared_ptr<Promise>)> promiseBody;
};

// A native module that scripts reach as NativeModules.<moduleName()>. Register each class once at
// start-up (ModuleRegistry); every bridge makes a fresh instance of each.
class Module : public fnd::Object {
    CM_PROPERTIES(Module, fnd::Object);

public:
    // The name scripts use; empty means the class name.
    virtual std::string moduleName() const { return {}; }
    virtual MethodQueue methodQueue() const { return MethodQueue::Own; }
    virtual std::vector<ExportedMethod> exportedMethods() { return {}; }
    // Computed on the main thread when a bridge sets the module up; a dictionary or absent.
    virtual fnd::Value constantsToExport() { return {}; }

    // The name under which the runtime registers the module.
    std::string registeredName() const;
    // The bridge that set the module up (empty before, and after the bridge has gone).
    std::shared_ptr<Bridge> bridge() const { return m_bridge.lock(); }

protected:
    static ExportedMethod method(std::string name, std::vector<ArgType> arguments, std::function<void(const fnd::Value::Array&)> body);
    static ExportedMethod promiseMethod(std::string name, std::vector<ArgType> arguments,
        std::function<void(const fnd::Value::Array&, std::shared_ptr<Promise>)> body);

private:
    friend class Bridge;
    friend class detail::JSBridge;
    std::weak_ptr<Bridge> m_bridge;
};

}
