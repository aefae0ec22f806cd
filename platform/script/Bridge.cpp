/*
 * Runs a script bundle in a JavaScriptCore context on a thread of its own, and connects it to
 * native modules. start() builds each module's method table and constants on the main thread. It
 * then has the script thread create the context, install the value converter and the native
 * function object, run the prelude with both, and evaluate the bundle. Calls from script convert
 * their arguments and post the work to the main run loop or to a module's serial queue. Traffic
 * toward script goes through the Channel onto the script thread, into callbacks the prelude
 * returned. invalidate() closes the channel, cancels timers and stops the thread, destroying the
 * JavaScript state on that thread.
 */
#include "platform/script/Bridge.h"

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/net/HTTPURLResponse.h"
#include "platform/net/SessionManager.h"
#include "platform/net/URLError.h"
#include "platform/script/ModuleRegistry.h"
#include "platform/script/UIManager.h"
#include "platform/script/detail/JSState.h"
#include "platform/script/detail/Prelude.h"
#include "platform/script/detail/Runtime.h"
#include "platform/web/detail/Engine.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace script {

using detail::Channel;
using detail::JSBridge;
using detail::JSState;

using detail::consoleHandler;
using detail::errorReporter;

namespace {

std::string pathOfBundleURL(const std::string& url)
{
    constexpr std::string_view scheme = "file://";
    if (url.starts_with(scheme))
        return url.substr(scheme.size());
    return url;
}

const char* argTypeName(ArgType type)
{
    switch (type) {
    case ArgType::Any: return "any value";
    case ArgType::String: return "a string";
    case ArgType::Number: return "a number";
    case ArgType::Boolean: return "a boolean";
    case ArgType::Array: return "an array";
    case ArgType::Dictionary: return "an object";
    }
    return "";
}

// Null passes every type, so a missing trailing argument, which is left as null, is accepted.
// Number accepts both integers and doubles.
bool matches(ArgType type, const fnd::Value& v)
{
    if (v.isNull())
        return true;
    switch (type) {
    case ArgType::Any: return true;
    case ArgType::String: return v.isString();
    case ArgType::Number: return v.type() == fnd::Value::Type::Integer || v.type() == fnd::Value::Type::Double;
    case ArgType::Boolean: return v.isBool();
    case ArgType::Array: return v.isArray();
    case ArgType::Dictionary: return v.isDictionary();
    }
    return false;
}

// An index past the end gives null, which callers treat as a missing argument.
JSCValue* argument(GPtrArray* args, guint index)
{
    return index < args->len ? static_cast<JSCValue*>(g_ptr_array_index(args, index)) : nullptr;
}

JSCValue* undefinedResult(JSState& js)
{
    return jsc_value_new_undefined(js.context);
}

// A promise method's settling side: posts the outcome to the script once.
class BridgePromise final : public Promise {
public:
    BridgePromise(std::shared_ptr<Channel> channel, std::int64_t id) : m_channel(std::move(channel)), m_id(id) { }
    ~BridgePromise() override = default;

    void resolve(fnd::Value value) override { settle(true, std::move(value)); }
    void reject(std::string code, std::string message, std::optional<fnd::Error> error) override
    {
        // The script always receives code and message. The native error's domain, code and a
        // dictionary userInfo are added only when an error is given.
        auto payload = fnd::Value::dictionary({ { "code", std::move(code) }, { "message", std::move(message) } });
        if (error) {
            payload.set("domain", error->domain());
            payload.set("nativeCode", error->code());
            auto info = error->userInfo();
            payload.set("userInfo", info.isDictionary() ? info : fnd::Value::dictionary());
        }
        settle(false, std::move(payload));
    }

private:
    void settle(bool ok, fnd::Value payload)
    {
        // Only the first resolve or reject is posted; any later call is dropped.
        if (m_settled.exchange(true))
            return;
        // Runs on the script thread, and is dropped if the channel has closed. It calls the
        // prelude's invokeCallback(id, ok, payload), then releases the three values it made.
        m_channel->post([id = m_id, ok, payload = std::move(payload)](JSState& js) {
            JSCValue* idValue = jsc_value_new_number(js.context, double(id));
            JSCValue* okValue = jsc_value_new_boolean(js.context, ok);
            JSCValue* payloadValue = detail::valueToJS(js.context, payload);
            js.invoke("invokeCallback", { idValue, okValue, payloadValue });
            g_object_unref(idValue);
            g_object_unref(okValue);
            g_object_unref(payloadValue);
        });
    }

    std::shared_ptr<Channel> m_channel;
    std::int64_t m_id;
    std::atomic<bool> m_settled { false };
};

void postToMain(JSState& js, std::function<void(Bridge&)> task)
{
    // The bridge is held weakly, so a task is dropped if the bridge is gone or invalidated by the
    // time the main loop runs it.
    dispatch::RunLoop::main().post([weak = js.bridge, task = std::move(task)] {
        if (auto bridge = weak.lock(); bridge && bridge->isValid())
            task(*bridge);
    });
}

// native.call(moduleIndex, methodIndex, args, callbackId)
JSCValue* nativeCall(GPtrArray* args, gpointer data)
{
    // The user data is the JSState bound in addFunction. This runs on the script thread.
    auto& js = *static_cast<JSState*>(data);
    JSCValue* moduleIndex = argument(args, 0);
    JSCValue* methodIndex = argument(args, 1);
    if (!moduleIndex || !methodIndex || !jsc_value_is_number(moduleIndex) || !jsc_value_is_number(methodIndex)) {
        jsc_context_throw_with_name(js.context, "TypeError", "Malformed native call");
        return undefinedResult(js);
    }
    // A negative index turns into a very large size_t, so the bounds check below rejects it as
    // well.
    auto m = std::size_t(jsc_value_to_int32(moduleIndex));
    auto i = std::size_t(jsc_value_to_int32(methodIndex));
    if (m >= js.methods.size() || i >= js.methods[m].size()) {
        jsc_context_throw_with_name(js.context, "TypeError", "Unknown native method");
        return undefinedResult(js);
    }
    const auto& entry = js.methods[m][i];
    auto qualified = entry.module->registeredName() + "." + entry.method.name;

    fnd::Value::Array values;
    JSCValue* list = argument(args, 2);
    std::size_t given = 0;
    if (list && jsc_value_is_array(list)) {
        JSCValue* length = jsc_value_object_get_property(list, "length");
        given = std::size_t(jsc_value_to_int32(length));
        g_object_unref(length);
    }
    const auto& types = entry.method.arguments;
    // The loop follows the declared argument types, not the given count. Extra arguments are
    // ignored, and missing ones stay null. Example: for a method declaring two arguments that is
    // called with one, the second is passed as null.
    for (std::size_t k = 0; k < types.size(); ++k) {
        fnd::Value value;
        if (k < given) {
            JSCValue* item = jsc_value_object_get_property_at_index(list, guint(k));
            std::string problem;
            // Faithful conversion refuses values such as non-finite numbers and functions instead
            // of turning them into null.
            auto converted = detail::valueFromJS(js, item, detail::Conversion::Faithful, problem);
            g_object_unref(item);
            if (!converted) {
                auto text = qualified + ": argument " + std::to_string(k + 1) + " cannot be passed to native code: " + problem;
                jsc_context_throw_with_name(js.context, "TypeError", text.c_str());
                return undefinedResult(js);
            }
            value = std::move(*converted);
        }
        if (!matches(types[k], value)) {
            auto text = qualified + ": argument " + std::to_string(k + 1) + " must be " + argTypeName(types[k]);
            jsc_context_throw_with_name(js.context, "TypeError", text.c_str());
            return undefinedResult(js);
        }
        values.push_back(std::move(value));
    }

    std::shared_ptr<Promise> promise;
    // A promise method needs a callback id and a live bridge. Without them the call returns
    // undefined, throws nothing, and the method never runs.
    if (entry.method.promiseBody) {
        JSCValue* callbackId = argument(args, 3);
        auto bridge = js.bridge.lock();
        if (!bridge || !callbackId)
            return undefinedResult(js);
        promise = std::make_shared<BridgePromise>(bridge->channel(), std::int64_t(jsc_value_to_double(callbackId)));
    }

    // Captures the module, so it stays alive until the queued task has run.
    auto run = [module = entry.module, method = entry.method, values = std::move(values), promise] {
        if (method.promiseBody)
            method.promiseBody(values, promise);
        else if (method.body)
            method.body(values);
        (void)module;
    };
    // A module with its own queue runs its methods in order, off the main thread. The others run
    // on the main loop, and only while the bridge is still valid.
    if (entry.queue)
        entry.queue->post(std::move(run));
    else
        postToMain(js, [run = std::move(run)](Bridge&) { run(); });
    return undefinedResult(js);
}

// native.log(level, args)
JSCValue* nativeLog(GPtrArray* args, gpointer data)
{
    auto& js = *static_cast<JSState*>(data);
    JSCValue* level = argument(args, 0);
    JSCValue* list = argument(args, 1);
    // Levels: 0 or missing is log, 1 is warn, and 2 or more is error.
    int levelNumber = level ? jsc_value_to_int32(level) : 0;
    std::string problem;
    // Lenient conversion turns non-finite numbers into null. Whatever it still cannot convert is
    // logged as a single placeholder string.
    fnd::Value values = detail::valueFromJS(js, list, detail::Conversion::Lenient, problem)
                            .value_or(fnd::Value::array({ "[an object that cannot be printed]" }));
    auto consoleLevel = levelNumber >= 2 ? ConsoleLevel::Error : levelNumber == 1 ? ConsoleLevel::Warn : ConsoleLevel::Log;
    dispatch::RunLoop::main().post([consoleLevel, values = std::move(values)] {
        // An installed console handler takes all output. Without one, the items are joined with
        // spaces and written to stderr, with nested values shown as [object].
        if (auto& handler = consoleHandler()) {
            handler(consoleLevel, values);
            return;
        }
        std::string line;
        for (const auto& v : values.items()) {
            if (!line.empty())
                line += ' ';
            line += v.isArray() || v.isDictionary() ? std::string("[object]") : v.stringValue();
        }
        static const char* const names[] = { "log", "warn", "error" };
        std::fprintf(stderr, "script %s: %s\n", names[int(consoleLevel)], line.c_str());
    });
    return undefinedResult(js);
}

// native.setTimer(id, ms, repeats) / native.clearTimer(id)
JSCValue* nativeSetTimer(GPtrArray* args, gpointer data)
{
    auto& js = *static_cast<JSState*>(data);
    JSCValue* id = argument(args, 0);
    JSCValue* ms = argument(args, 1);
    JSCValue* repeats = argument(args, 2);
    // A call without an id or a delay is ignored without any error.
    if (!id || !ms)
        return undefinedResult(js);
    auto timerId = std::int64_t(jsc_value_to_double(id));
    double milliseconds = jsc_value_to_double(ms);
    bool repeating = repeats && jsc_value_to_boolean(repeats);
    // Timers live on the main run loop; the bridge owns them.
    postToMain(js, [timerId, milliseconds, repeating](Bridge& bridge) { bridge.scheduleTimer(timerId, milliseconds, repeating); });
    return undefinedResult(js);
}

JSCValue* nativeClearTimer(GPtrArray* args, gpointer data)
{
    auto& js = *static_cast<JSState*>(data);
    if (JSCValue* id = argument(args, 0)) {
        auto timerId = std::int64_t(jsc_value_to_double(id));
        postToMain(js, [timerId](Bridge& bridge) { bridge.clearTimer(timerId); });
    }
    return undefinedResult(js);
}

// native.fetch(id, url, method, headers, body)
JSCValue* nativeFetch(GPtrArray* args, gpointer data)
{
    auto& js = *static_cast<JSState*>(data);
    JSCValue* id = argument(args, 0);
    JSCValue* url = argument(args, 1);
    JSCValue* method = argument(args, 2);
    if (!id || !url || !method)
        return undefinedResult(js);
    auto fetchId = std::int64_t(jsc_value_to_double(id));
    std::string problem;
    auto urlValue = detail::valueFromJS(js, url, detail::Conversion::Faithful, problem);
    auto methodValue = detail::valueFromJS(js, method, detail::Conversion::Faithful, problem);
    // A missing headers or body argument converts to null. If several conversions fail, problem
    // holds the message of the last one.
    auto headers = detail::valueFromJS(js, argument(args, 3), detail::Conversion::Faithful, problem);
    auto body = detail::valueFromJS(js, argument(args, 4), detail::Conversion::Faithful, problem);
    if (!urlValue || !methodValue || !headers || !body) {
        auto text = "The request cannot be passed to native code: " + problem;
        jsc_context_throw_with_name(js.context, "TypeError", text.c_str());
        return undefinedResult(js);
    }
    std::string urlString = urlValue->stringValue();
    // A method that is not a string falls back to GET.
    std::string methodString = methodValue->isString() ? methodValue->stringValue() : "GET";
    postToMain(js, [=, headers = std::move(*headers), body = std::move(*body)](Bridge& bridge) {
        bridge.startFetch(fetchId, urlString, methodString, headers, body);
    });
    return undefinedResult(js);
}

// native.reportError(message, stack)
JSCValue* nativeReportError(GPtrArray* args, gpointer data)
{
    auto& js = *static_cast<JSState*>(data);
    ScriptError error;
    if (JSCValue* message = argument(args, 0)) {
        char* text = jsc_value_to_string(message);
        error.message = text ? text : "";
        g_free(text);
    }
    if (JSCValue* stack = argument(args, 1)) {
        char* text = jsc_value_to_string(stack);
        error.stack = text ? text : "";
        g_free(text);
    }
    postToMain(js, [error = std::move(error)](Bridge& bridge) { bridge.reportError(error); });
    return undefinedResult(js);
}

void addFunction(JSState& js, JSCValue* object, const char* name, JSCValue* (*fn)(GPtrArray*, gpointer))
{
    // The function carries &js with no destroy notify, so it relies on the JSState living as long
    // as the context.
    JSCValue* function = jsc_value_new_function_variadic(js.context, name, G_CALLBACK(fn), &js, nullptr, JSC_TYPE_VALUE);
    jsc_value_object_set_property(object, name, function);
    g_object_unref(function);
}

std::shared_ptr<net::SessionManager> fetchSession()
{
    // One session serves every bridge. It is made on the first fetch, keeps cookies, and uses the
    // HTTP response serializer.
    static std::shared_ptr<net::SessionManager> session = [] {
        net::SessionConfiguration configuration;
        configuration.HTTPShouldSetCookies = true;
        auto manager = net::SessionManager::create({}, configuration);
        manager->setResponseSerializer(net::SessionManager::ResponseSerializer::HTTP);
        return manager;
    }();
    return session;
}

// Made once per context, before any bundle runs, from the built-ins as they were then. Checks a
// value while JSON.stringify walks it and gives the JSON text, or {reason} when the value has no
// native form. Sizes are checked before the walk goes into an array, so that a sparse array of
// length 2^32 - 1 is refused at once.
const char* const ConverterSource = R"JS((function (maxNesting, maxElements) {
    "use strict";
    const stringify = JSON.stringify;
    const isArray = Array.isArray;
    const isView = ArrayBuffer.isView;
    const isFinite = Number.isFinite;
    const BoxedString = String, BoxedNumber = Number, BoxedBoolean = Boolean;
    const loneSurrogate = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?:^|[^\uD800-\uDBFF])[\uDC00-\uDFFF]/;
    const refuse = (what, key) => { throw { reason: key === "" ? what : what + " (member \"" + key + "\")" }; };
    return function (value, faithful) {
        const nesting = new WeakMap();
        let left = maxElements;
        function check(key, v) {
            if (--left < 0)
                refuse("more than " + maxElements + " elements and members", key);
            switch (typeof v) {
            case "string":
                if (loneSurrogate.test(v))
                    refuse("a string with a lone surrogate", key);
                return v;
            case "number":
                if (faithful && !isFinite(v))
                    refuse("a number that is not finite (" + v + ")", key);
                return v;
            case "bigint":
                refuse("a BigInt", key);
            case "symbol":
            case "function":
            case "undefined":
                if (faithful && v !== undefined)
                    refuse("a " + typeof v, key);
                return v;
            case "boolean":
                return v;
            }
            if (v === null)
                return v;
            if (v instanceof BoxedString || v instanceof BoxedNumber || v instanceof BoxedBoolean)
                return check.call(this, key, v.valueOf());
            const level = (nesting.get(this) || 0) + 1;
            if (level > maxNesting)
                refuse("more than " + maxNesting + " levels deep", key);
            const length = isArray(v) || isView(v) ? v.length : 0;
            if (!(length <= left))
                refuse("more than " + maxElements + " elements and members", key);
            nesting.set(v, level);
            return v;
        }
        try {
            const text = stringify(value, check);
            return text === undefined ? "null" : text;
        } catch (e) {
            if (e !== null && typeof e === "object" && typeof e.reason === "string")
                return e;
            return { reason: String(e instanceof Error ? e.message : e) };
        }
    };
}))JS";

// The engine refuses to write a string with a lone surrogate as UTF-8: such a string gives nothing.
std::optional<std::string> stringFromJS(JSCValue* value)
{
    // Null bytes mean the engine refused the string. Otherwise exactly size bytes are copied.
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    if (!bytes)
        return std::nullopt;
    gsize size = 0;
    auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string text(data ? data : "", size);
    g_bytes_unref(bytes);
    return text;
}

fnd::Value numberFromJS(double number)
{
    // Integral values strictly inside (-2^63, 2^63) become integers. Examples: 3.0 gives 3, 2.5
    // stays a double, and 1e19 stays a double.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (std::trunc(number) == number && number > -limit && number < limit)
        return fnd::Value(std::int64_t(number));
    return fnd::Value(number);
}

// Sets up the converter of the context (before the prelude and any bundle run).
void installConverter(JSState& js)
{
    // If the factory fails to evaluate or to produce a function, js.converter stays null, and
    // valueFromJS then refuses every object with "no converter". The exception is cleared so that
    // it is never reported as a script error.
    JSCValue* factory = jsc_context_evaluate_with_source_uri(js.context, ConverterSource, -1, "cratemill:converter", 1);
    if (factory && jsc_value_is_function(factory))
        js.converter = jsc_value_function_call(factory, G_TYPE_INT, detail::MaxNesting, G_TYPE_DOUBLE, detail::MaxElements, G_TYPE_NONE);
    if (factory)
        g_object_unref(factory);
    jsc_context_clear_exception(js.context);
}

} // namespace

namespace detail {

// The bridge of the runtime, on JavaScriptCore.
class JSBridge final : public Bridge {
public:
    JSBridge(std::string bundleURL, fnd::Value launchOptions) : Bridge(std::move(bundleURL), std::move(launchOptions)) { }
    ~JSBridge() override;

    void start() override;
    void invalidate() override;
    std::shared_ptr<Module> moduleForName(std::string_view name) const override;
    std::shared_ptr<UIManager> uiManager() const override;
    void enqueueJSCall(std::string object, std::string method, fnd::Value::Array arguments) override;
    void sendAppEvent(std::string name, fnd::Value body) override;
    void sendViewEvent(int tag, std::string name, fnd::Value body) override;
    void evaluate(std::string code, std::function<void(std::variant<fnd::Value, ScriptError>)> completion) override;
    void postToJS(std::function<void(JSState&)> task) override;
    void reportError(ScriptError) override;
    void didLoad() override;
    void scheduleTimer(std::int64_t id, double milliseconds, bool repeats) override;
    void clearTimer(std::int64_t id) override;
    void startFetch(std::int64_t id, std::string url, std::string method, fnd::Value headers, fnd::Value body) override;
};

JSState::~JSState()
{
    destroy();
}

// Can be called more than once: each pointer is nulled after it is released. Callbacks and
// converter go before the context, and clearing the methods drops the state's references to the
// modules.
void JSState::destroy()
{
    if (callbacks)
        g_object_unref(callbacks);
    callbacks = nullptr;
    if (converter)
        g_object_unref(converter);
    converter = nullptr;
    if (context)
        g_object_unref(context);
    context = nullptr;
    methods.clear();
}

void JSState::invoke(const char* name, std::initializer_list<JSCValue*> arguments)
{
    // With no callbacks object, for example after a failed prelude, every call from native is
    // silently dropped.
    if (!callbacks)
        return;
    std::vector<JSCValue*> list(arguments);
    JSCValue* result = jsc_value_object_invoke_methodv(callbacks, name, guint(list.size()), list.data());
    if (result)
        g_object_unref(result);
    // Any exception the callback raised is reported here rather than left pending on the context.
    takeException();
}

bool JSState::takeException()
{
    // Turns a pending exception into a ScriptError, clears it, and reports it on the main thread.
    // Returns whether there was one.
    JSCException* exception = jsc_context_get_exception(context);
    if (!exception)
        return false;
    ScriptError error;
    const char* name = jsc_exception_get_name(exception);
    const char* message = jsc_exception_get_message(exception);
    error.message = std::string(name ? name : "Error") + ": " + (message ? message : "");
    if (const char* stack = jsc_exception_get_backtrace_string(exception))
        error.stack = stack;
    if (const char* uri = jsc_exception_get_source_uri(exception))
        error.sourceURL = uri;
    error.line = jsc_exception_get_line_number(exception);
    jsc_context_clear_exception(context);
    postToMain(*this, [error = std::move(error)](Bridge& bridge) { bridge.reportError(error); });
    return true;
}

void Channel::post(std::function<void(JSState&)> task)
{
    // The lock makes close() and post() exclusive, so no task is queued after close() has
    // returned.
    std::lock_guard guard(m_lock);
    if (!m_open)
        return;
    m_thread->post([state = m_state, task = std::move(task)] {
        // The context is null once destroy() has run, so tasks still queued at that point are
        // skipped.
        if (state->context)
            task(*state);
    });
}

void Channel::close()
{
    std::lock_guard guard(m_lock);
    m_open = false;
}

void SerialQueue::post(std::function<void()> task)
{
    std::lock_guard guard(m_lock);
    m_tasks.push_back(std::move(task));
    // Only a post into an idle queue schedules a runner on the global queue. That runner drains
    // tasks in order, one at a time, until the queue is empty.
    if (m_running)
        return;
    m_running = true;
    dispatch::Queue::global().post([self = shared_from_this()] { self->runNext(); });
}

void SerialQueue::runNext()
{
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard guard(m_lock);
            if (m_tasks.empty()) {
                m_running = false;
                return;
            }
            task = std::move(m_tasks.front());
            m_tasks.erase(m_tasks.begin());
        }
        // Run outside the lock, so a task may post to this same queue; that task then runs in the
        // same loop.
        task();
    }
}

std::optional<fnd::Value> valueFromJS(JSState& js, JSCValue* value, Conversion conversion, std::string& problem)
{
    bool faithful = conversion == Conversion::Faithful;
    // A missing value, undefined and null all become a null value in both modes.
    if (!value || jsc_value_is_undefined(value) || jsc_value_is_null(value))
        return fnd::Value();
    if (jsc_value_is_string(value)) {
        auto text = stringFromJS(value);
        // A string with a lone surrogate fails in both modes. Any exception the byte conversion
        // left is cleared first.
        jsc_context_clear_exception(js.context);
        if (!text) {
            problem = "a string with a lone surrogate";
            return std::nullopt;
        }
        return fnd::Value(std::move(*text));
    }
    if (jsc_value_is_boolean(value))
        return fnd::Value(bool(jsc_value_to_boolean(value)));
    if (jsc_value_is_number(value)) {
        double number = jsc_value_to_double(value);
        if (std::isfinite(number))
            return numberFromJS(number);
        // Lenient mode turns a non-finite number into null; Faithful mode fails.
        if (!faithful)
            return fnd::Value();
        problem = "a number that is not finite";
        return std::nullopt;
    }
    if (!js.converter) {
        problem = "no converter";
        return std::nullopt;
    }
    // Objects and arrays go through the converter. A string result is JSON text to be parsed; an
    // object result carries the reason for refusal.
    JSCValue* result = jsc_value_function_call(js.converter, JSC_TYPE_VALUE, value, G_TYPE_BOOLEAN, gboolean(faithful), G_TYPE_NONE);
    std::optional<fnd::Value> converted;
    if (jsc_context_get_exception(js.context) || !result) {
        problem = "it cannot be read";
    } else if (jsc_value_is_string(result)) {
        auto text = stringFromJS(result);
        if (auto parsed = text ? fnd::Value::parseJson(*text) : std::nullopt)
            converted = std::move(*parsed);
        else
            problem = "it has no JSON form";
    } else {
        JSCValue* reason = jsc_value_object_get_property(result, "reason");
        char* text = reason ? jsc_value_to_string(reason) : nullptr;
        problem = text ? text : "it cannot be read";
        g_free(text);
        if (reason)
            g_object_unref(reason);
    }
    if (result)
        g_object_unref(result);
    // Cleared on every path, so a failed conversion is never reported later as a script error.
    jsc_context_clear_exception(js.context);
    return converted;
}

JSCValue* valueToJS(JSCContext* context, const fnd::Value& value)
{
    // Scalars are made directly. Arrays and dictionaries are rebuilt from their JSON text, and an
    // empty dump gives null. The caller owns the returned reference.
    switch (value.type()) {
    case fnd::Value::Type::Null:
        return jsc_value_new_null(context);
    case fnd::Value::Type::String:
        return jsc_value_new_string(context, value.asString()->c_str());
    case fnd::Value::Type::Bool:
        return jsc_value_new_boolean(context, *value.asBool());
    case fnd::Value::Type::Integer:
    case fnd::Value::Type::Double:
        return jsc_value_new_number(context, *value.asNumber());
    default: {
        auto text = value.dump();
        if (text.empty())
            return jsc_value_new_null(context);
        return jsc_value_new_from_json(context, text.c_str());
    }
    }
}

} // namespace detail

std::shared_ptr<Bridge> Bridge::make(std::string bundleURL, fnd::Value launchOptions)
{
    return std::make_shared<JSBridge>(std::move(bundleURL), std::move(launchOptions));
}

Bridge::Bridge(std::string bundleURL, fnd::Value launchOptions)
    : m_bundleURL(std::move(bundleURL))
    , m_launchOptions(std::move(launchOptions))
{
}

JSBridge::~JSBridge()
{
    // Stops the script thread and its timers if the owner did not.
    invalidate();
}

std::shared_ptr<Module> JSBridge::moduleForName(std::string_view name) const
{
    // Linear search; the first module with that registered name wins.
    for (const auto& module : m_modules) {
        if (module->registeredName() == name)
            return module;
    }
    return nullptr;
}

std::shared_ptr<UIManager> JSBridge::uiManager() const
{
    return m_uiManager;
}

void JSBridge::start()
{
    // Runs only once: a second call does nothing, even after invalidate().
    if (m_started)
        return;
    m_started = true;
    m_valid = true;

    m_uiManager = UIManager::create();
    // Added first, so the UI manager always has module index 0 in native.call.
    m_modules.push_back(m_uiManager);
    for (const auto& name : ModuleRegistry::classNames()) {
        // Names the class registry cannot create are skipped without notice.
        if (auto module = fnd::ClassRegistry::shared().create<Module>(name))
            m_modules.push_back(std::move(module));
    }

    // Module setup on the main thread: the constants and the method tables.
    fnd::Value config = fnd::Value::array();
    std::vector<std::vector<detail::MethodEntry>> methods;
    for (const auto& module : m_modules) {
        module->m_bridge = weak_from_this();
        auto exported = module->exportedMethods();
        // One serial queue per module that does not use the main queue, shared by all its methods.
        auto queue = module->methodQueue() == MethodQueue::Main ? nullptr : std::make_shared<detail::SerialQueue>();
        fnd::Value methodList = fnd::Value::array();
        std::vector<detail::MethodEntry> entries;
        for (auto& method : exported) {
            methodList.append(fnd::Value::dictionary({ { "name", method.name }, { "promise", bool(method.promiseBody) } }));
            entries.push_back({ module, std::move(method), queue });
        }
        auto constants = module->constantsToExport();
        config.append(fnd::Value::dictionary({ { "name", module->registeredName() }, { "methods", methodList },
            { "constants", constants.isDictionary() ? constants : fnd::Value::dictionary() } }));
        // The positions in methods and in config line up, so the script's (module, method) indices
        // select the entries built here.
        methods.push_back(std::move(entries));
    }

    auto state = std::make_shared<JSState>();
    state->bridge = weak_from_this();
    state->methods = std::move(methods);
    m_thread = std::make_unique<detail::JSThread>();
    m_channel = std::make_shared<Channel>(m_thread.get(), state);
    std::string path = pathOfBundleURL(m_bundleURL);
    std::string url = m_bundleURL;

    // Runs on the script thread. The JavaScript state is touched only there from now on.
    m_thread->post([state, config = std::move(config), path, url] {
        auto& js = *state;
        // The JavaScript engine is part of WebKit and keeps process-wide state that WebKit's start
        // sets up, among it the run loop it treats as the main one. A context made before that
        // exists works until the engine first reaches for that run loop (from one of its timers on
        // this thread, seen once the heap has grown large) and then crashes. Without the web
        // engine's module the context is made all the same, as it was before.
        std::string webFailure;
        if (auto* engine = web::detail::Engine::load(&webFailure))
            engine->start();
        else
            std::fprintf(stderr, "script: the web engine did not load (%s); scripts run without WebKit's start\n", webFailure.c_str());
        js.context = jsc_context_new();
        installConverter(js);
        JSCValue* native = jsc_value_new_object(js.context, nullptr, nullptr);
        addFunction(js, native, "call", nativeCall);
        addFunction(js, native, "log", nativeLog);
        addFunction(js, native, "setTimer", nativeSetTimer);
        addFunction(js, native, "clearTimer", nativeClearTimer);
        addFunction(js, native, "fetch", nativeFetch);
        addFunction(js, native, "reportError", nativeReportError);
        JSCValue* configValue = detail::valueToJS(js.context, config);
        JSCValue* prelude = jsc_context_evaluate_with_source_uri(js.context, detail::PreludeSource, -1, "cratemill:prelude", 1);
        JSCValue* params[] = { native, configValue };
        // The prelude must evaluate to a function. It is called with the native object and the
        // config, and returns the callbacks object. If the prelude throws, the error is reported
        // and the bundle is not run.
        js.callbacks = prelude ? jsc_value_function_callv(prelude, 2, params) : nullptr;
        if (prelude)
            g_object_unref(prelude);
        g_object_unref(native);
        g_object_unref(configValue);
        if (js.takeException())
            return;

        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        if (file)
            text << file.rdbuf();
        // A missing or unreadable file is reported with its path, and the bundle is not run.
        if (!file || file.bad()) {
            ScriptError error { "The script bundle cannot be read: " + path, {}, url, 0 };
            postToMain(js, [error = std::move(error)](Bridge& bridge) { bridge.reportError(error); });
            return;
        }
        auto code = text.str();
        // The bundle URL serves as the source URI, so errors and stacks refer to it.
        JSCValue* result = jsc_context_evaluate_with_source_uri(js.context, code.data(), gssize(code.size()), url.c_str(), 1);
        if (result)
            g_object_unref(result);
        if (js.takeException())
            return;
        // Posted only when the bundle ran without an exception.
        postToMain(js, [](Bridge& bridge) { bridge.didLoad(); });
    });
}

void JSBridge::didLoad()
{
    m_loaded = true;
    if (m_loadHandler) {
        // A copy, so the handler may replace m_loadHandler while it runs.
        auto handler = m_loadHandler;
        handler();
    }
}

void JSBridge::invalidate()
{
    // Does nothing before start() and after a first call, since m_valid is false in both cases.
    if (!m_valid)
        return;
    m_valid = false;
    for (auto& [id, timer] : m_timers)
        dispatch::RunLoop::main().cancel(timer);
    m_timers.clear();
    // Closed before the thread stops, so nothing new is queued behind the destroy task.
    if (m_channel)
        m_channel->close();
    if (m_thread) {
        auto state = m_channel ? m_channel->state() : nullptr;
        // destroy() runs on the script thread, where the context lives.
        m_thread->stop([state] {
            if (state)
                state->destroy();
        });
        m_thread.reset();
    }
    m_channel.reset();
    // Modules keep existing but can no longer reach this bridge.
    for (const auto& module : m_modules)
        module->m_bridge.reset();
}

void JSBridge::postToJS(std::function<void(JSState&)> task)
{
    // Does nothing before start() and after invalidate(), when there is no channel.
    if (m_channel)
        m_channel->post(std::move(task));
}

void JSBridge::enqueueJSCall(std::string object, std::string method, fnd::Value::Array arguments)
{
    // Calls the prelude's callFunction(object, method, arguments) on the script thread.
    postToJS([object = std::move(object), method = std::move(method), arguments = std::move(arguments)](JSState& js) {
        JSCValue* o = jsc_value_new_string(js.context, object.c_str());
        JSCValue* m = jsc_value_new_string(js.context, method.c_str());
        JSCValue* a = detail::valueToJS(js.context, fnd::Value(arguments));
        js.invoke("callFunction", { o, m, a });
        g_object_unref(o);
        g_object_unref(m);
        g_object_unref(a);
    });
}

void JSBridge::sendAppEvent(std::string name, fnd::Value body)
{
    postToJS([name = std::move(name), body = std::move(body)](JSState& js) {
        JSCValue* n = jsc_value_new_string(js.context, name.c_str());
        JSCValue* b = detail::valueToJS(js.context, body);
        js.invoke("appEvent", { n, b });
        g_object_unref(n);
        g_object_unref(b);
    });
}

void JSBridge::sendViewEvent(int tag, std::string name, fnd::Value body)
{
    postToJS([tag, name = std::move(name), body = std::move(body)](JSState& js) {
        JSCValue* t = jsc_value_new_number(js.context, tag);
        JSCValue* n = jsc_value_new_string(js.context, name.c_str());
        JSCValue* b = detail::valueToJS(js.context, body);
        js.invoke("viewEvent", { t, n, b });
        g_object_unref(t);
        g_object_unref(n);
        g_object_unref(b);
    });
}

void JSBridge::evaluate(std::string code, std::function<void(std::variant<fnd::Value, ScriptError>)> completion)
{
    postToJS([code = std::move(code), completion = std::move(completion)](JSState& js) {
        // The code runs with the fixed source URI used in the ScriptError below, and an exception
        // yields an error without a stack.
        JSCValue* result = jsc_context_evaluate_with_source_uri(js.context, code.data(), gssize(code.size()), "cratemill:evaluate", 1);
        std::variant<fnd::Value, ScriptError> outcome;
        if (JSCException* exception = jsc_context_get_exception(js.context)) {
            const char* message = jsc_exception_get_message(exception);
            const char* name = jsc_exception_get_name(exception);
            outcome = ScriptError { std::string(name ? name : "Error") + ": " + (message ? message : ""), {}, "cratemill:evaluate",
                jsc_exception_get_line_number(exception) };
            jsc_context_clear_exception(js.context);
        } else {
            std::string problem;
            // Lenient, so a non-finite result becomes null rather than an error.
            auto value = detail::valueFromJS(js, result, detail::Conversion::Lenient, problem);
            if (value)
                outcome = std::move(*value);
            else
                outcome = ScriptError { "TypeError: the result cannot be passed to native code: " + problem, {}, "cratemill:evaluate", 0 };
        }
        if (result)
            g_object_unref(result);
        // The completion runs on the main thread, and is dropped if the bridge is gone or invalid
        // by then.
        if (completion)
            postToMain(js, [completion, outcome = std::move(outcome)](Bridge&) { completion(outcome); });
    });
}

void JSBridge::reportError(ScriptError error)
{
    // Errors arriving after invalidate() are dropped, including ones posted before it.
    if (!m_valid)
        return;
    if (m_errorHandler) {
        // A copy, so the handler may replace m_errorHandler while it runs. The process-wide
        // reporter is called after it.
        auto handler = m_errorHandler;
        handler(error);
    }
    if (auto& reporter = errorReporter())
        reporter(error);
}

void JSBridge::scheduleTimer(std::int64_t id, double milliseconds, bool repeats)
{
    auto fire = [weak = weak_from_this(), id, repeats] {
        auto bridge = weak.lock();
        if (!bridge || !bridge->m_valid)
            return;
        // A one-shot timer drops its own entry before firing, so clearing it afterwards finds
        // nothing.
        if (!repeats)
            bridge->m_timers.erase(id);
        bridge->postToJS([id](JSState& js) {
            JSCValue* idValue = jsc_value_new_number(js.context, double(id));
            js.invoke("fireTimer", { idValue });
            g_object_unref(idValue);
        });
    };
    // Example: 250 ms gives 0.25 seconds.
    double seconds = milliseconds / 1000.0;
    m_timers[id] = repeats ? dispatch::RunLoop::main().scheduleRepeating(seconds, std::move(fire))
                           : dispatch::RunLoop::main().postAfter(seconds, std::move(fire));
}

void JSBridge::clearTimer(std::int64_t id)
{
    // An unknown or already fired id is ignored.
    auto found = m_timers.find(id);
    if (found == m_timers.end())
        return;
    dispatch::RunLoop::main().cancel(found->second);
    m_timers.erase(found);
}

void JSBridge::startFetch(std::int64_t id, std::string url, std::string method, fnd::Value headers, fnd::Value body)
{
    auto channel = m_channel;
    // Both results go to the script thread through the captured channel, as fetchFailed(id,
    // message) or fetchDone(id, reply).
    auto fail = [channel, id](std::string message) {
        channel->post([id, message](JSState& js) {
            JSCValue* i = jsc_value_new_number(js.context, double(id));
            JSCValue* m = jsc_value_new_string(js.context, message.c_str());
            js.invoke("fetchFailed", { i, m });
            g_object_unref(i);
            g_object_unref(m);
        });
    };
    auto done = [channel, id](int status, std::string finalURL, fnd::Value replyHeaders, std::string text) {
        auto reply = fnd::Value::dictionary({ { "status", status }, { "url", std::move(finalURL) }, { "headers", std::move(replyHeaders) },
            { "body", std::move(text) } });
        channel->post([id, reply = std::move(reply)](JSState& js) {
            JSCValue* i = jsc_value_new_number(js.context, double(id));
            JSCValue* r = detail::valueToJS(js.context, reply);
            js.invoke("fetchDone", { i, r });
            g_object_unref(i);
            g_object_unref(r);
        });
    };
    // Any other scheme fails at once, without making a request.
    if (!url.starts_with("https://") && !url.starts_with("http://")) {
        fail("Only http and https addresses can be fetched");
        return;
    }
    net::URLRequest request;
    request.URL = url;
    request.HTTPMethod = method;
    // Header values are sent as strings. A body is sent only when it is a string; anything else is
    // left out.
    for (const auto& [name, value] : headers.members())
        request.allHTTPHeaderFields[name] = value.stringValue();
    if (auto text = body.asString())
        request.HTTPBody = *text;
    request.HTTPShouldHandleCookies = true;
    auto headersOf = [](const std::shared_ptr<net::HTTPURLResponse>& response) {
        fnd::Value result = fnd::Value::dictionary();
        if (response) {
            for (const auto& [name, value] : response->allHeaderFields())
                result.set(name, value);
        }
        return result;
    };
    auto bytesToText = [](const fnd::Bytes* bytes) { return bytes ? std::string(bytes->begin(), bytes->end()) : std::string(); };
    fetchSession()->dataTaskWithRequest(
        std::move(request),
        [done, headersOf, bytesToText, url](const std::shared_ptr<net::DataTask>& task, const fnd::Value& reply) {
            auto response = task ? task->response() : nullptr;
            // Without a response, the status defaults to 200 and the URL to the requested one. The
            // body is passed on as raw bytes in a string.
            done(response ? response->statusCode() : 200, response ? response->URL() : url, headersOf(response), bytesToText(reply.asData()));
        },
        [done, fail, headersOf, url](const std::shared_ptr<net::DataTask>&, const fnd::Error& error) {
            // An error that carries a response is still delivered as fetchDone, with that status
            // and body. Only errors without a response become fetchFailed.
            if (auto response = net::URLError::response(error)) {
                auto data = net::URLError::responseData(error);
                done(response->statusCode(), response->URL(), headersOf(response), std::string(data.begin(), data.end()));
                return;
            }
            fail(error.localizedDescription());
        });
}

}
