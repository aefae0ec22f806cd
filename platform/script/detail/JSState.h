#pragma once

#include "platform/foundation/Value.h"
#include "platform/script/Module.h"
#include "platform/script/detail/JSThread.h"

#include <jsc/jsc.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Internal to platform/script.
namespace script {
class Bridge;
}

namespace script::detail {

class SerialQueue;

struct MethodEntry {
    std::shared_ptr<Module> module;
    ExportedMethod method;
    std::shared_ptr<SerialQueue> queue; // null: the main thread
};

// What lives on the JavaScript thread: the context, the object the prelude returned, and the
// method table. Made and destroyed there.
struct JSState {
    JSCContext* context { nullptr };
    JSCValue* callbacks { nullptr };
    // The function that checks a script value and writes it as JSON (see valueFromJS).
    JSCValue* converter { nullptr };
    std::weak_ptr<Bridge> bridge;
    std::vector<std::vector<MethodEntry>> methods;

    ~JSState();
    // Releases the context (on the JavaScript thread, as the bridge stops).
    void destroy();

    // Calls a method of the prelude's object; a throw becomes the bridge's script error.
    void invoke(const char* name, std::initializer_list<JSCValue*> arguments);
    // Takes the pending exception, if any, and reports it on the main thread. True when there was one.
    bool takeException();
};

// The way into a bridge's JavaScript thread from anywhere, until the bridge closes it.
class Channel {
public:
    explicit Channel(JSThread* thread, std::shared_ptr<JSState> state) : m_thread(thread), m_state(std::move(state)) { }
    void post(std::function<void(JSState&)> task);
    void close();
    const std::shared_ptr<JSState>& state() const { return m_state; }

private:
    std::mutex m_lock;
    JSThread* m_thread;
    std::shared_ptr<JSState> m_state;
    bool m_open { true };
};

// Tasks run one after another on the global queue, in the order posted.
class SerialQueue : public std::enable_shared_from_this<SerialQueue> {
public:
    void post(std::function<void()> task);

private:
    void runNext();
    std::mutex m_lock;
    std::vector<std::function<void()>> m_tasks;
    bool m_running { false };
};

// How strictly a script value is taken over.
enum class Conversion {
    // Everything arrives as it was or not at all: a value with no native form (a number that is
    // not finite, a symbol, a function, a BigInt, a string with a lone surrogate, a cycle, more
    // than MaxNesting levels, more than MaxElements elements and members in all) is refused.
    Faithful,
    // As JSON.stringify has it (console output): functions, symbols and undefined members are
    // left out and numbers that are not finite become null; the other refusals stand.
    Lenient,
};
inline constexpr int MaxNesting = fnd::Value::MaxJsonDepth;
inline constexpr double MaxElements = 100000;

// A script value as a native one (undefined and null are absent; strings keep every character,
// NULs included). When it has no native form, gives nothing and `problem` says why.
std::optional<fnd::Value> valueFromJS(JSState&, JSCValue*, Conversion, std::string& problem);
// JSON text from native to script; an absent Value is null.
JSCValue* valueToJS(JSCContext*, const fnd::Value&);

}
