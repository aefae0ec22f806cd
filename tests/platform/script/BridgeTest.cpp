/*
 * Runs script bundles on a real bridge against two test modules and checks, from the native side,
 * what arrives and on which thread. The modules' methods only append the method name, the
 * arguments and whether they ran on the main thread to a list behind a mutex. The fixture writes
 * each bundle to a temporary file and starts a bridge on it. It then drives the virtual clock and
 * the main loop with runUntil until a condition holds. eval and settle make a round trip through
 * the JavaScript thread, so work posted before them has finished when the checks run.
 */
#include "platform/dispatch/RunLoop.h"
#include "platform/net/Cookie.h"
#include "platform/net/CookieStorage.h"
#include "platform/script/Bridge.h"
#include "platform/script/ModuleRegistry.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

// What the test module received, in order.
struct Received {
    std::string method;
    fnd::Value arguments;
    bool onMainThread { false };
};
// Guards s_received, which module methods append to from the main thread and from module queues
// while the test thread reads it.
std::mutex s_lock;
std::vector<Received> s_received;

void record(std::string method, const fnd::Value::Array& arguments)
{
    std::lock_guard guard(s_lock);
    // Stores a copy of the arguments with the thread each call ran on, which later checks compare
    // against the module's declared queue.
    s_received.push_back({ std::move(method), fnd::Value(arguments), dispatch::RunLoop::main().isMainThread() });
}

std::vector<Received> received()
{
    std::lock_guard guard(s_lock);
    return s_received;
}

class TestEchoModule : public script::Module {
    CM_PROPERTIES(TestEchoModule, script::Module);

public:
    std::string moduleName() const override { return "Echo"; }
    script::MethodQueue methodQueue() const override { return script::MethodQueue::Main; }
    std::vector<script::ExportedMethod> exportedMethods() override
    {
        using script::ArgType;
        // Builds, for each method name, a handler that records its calls under that name, so the
        // checks can tell the methods apart.
        auto recorder = [](std::string name) { return [name](const fnd::Value::Array& a) { record(name, a); }; };
        return {
            method("string", { ArgType::String }, recorder("string")),
            method("number", { ArgType::Number }, recorder("number")),
            method("boolean", { ArgType::Boolean }, recorder("boolean")),
            method("array", { ArgType::Array }, recorder("array")),
            method("dictionary", { ArgType::Dictionary }, recorder("dictionary")),
            method("pair", { ArgType::String, ArgType::Dictionary }, recorder("pair")),
            method("any", { ArgType::Any }, recorder("any")),
            promiseMethod("settle", { ArgType::Boolean }, [](const fnd::Value::Array& a, std::shared_ptr<script::Promise> promise) {
                if (a[0].boolValue())
                    promise->resolve(fnd::Value::dictionary({ { "answer", 42 } }));
                else
                    promise->reject("-10002", "没有找到用户名或密码", fnd::Error::make("kQVServerDomain", -10002, "没有找到用户名或密码"));
                // Only the first outcome counts.
                promise->resolve("late");
            }),
        };
    }
    fnd::Value constantsToExport() override
    {
        // Atomic because the bridge may ask for the constants on any thread;
        // MethodQueuesAndConstants checks it rises by exactly one per bridge set-up.
        ++constantsComputed;
        return fnd::Value::dictionary({ { "HOST", "https://example.test/" }, { "computedOnMain", dispatch::RunLoop::main().isMainThread() } });
    }
    static inline std::atomic<int> constantsComputed { 0 };
};
CM_DEFINE_CLASS(TestEchoModule)

// Declares no queue: runs on a queue of its own, off the main thread.
class TestQueueModule : public script::Module {
    CM_PROPERTIES(TestQueueModule, script::Module);

public:
    std::vector<script::ExportedMethod> exportedMethods() override
    {
        // No methodQueue override here, so the call runs on the module's own queue and is recorded
        // with onMainThread false.
        return { method("ping", { script::ArgType::Any }, [](const fnd::Value::Array& a) { record("ping", a); }) };
    }
};
CM_DEFINE_CLASS(TestQueueModule)

class BridgeTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        // Registered again before every test because TearDown removes both modules by name.
        script::ModuleRegistry::registerModule<TestEchoModule>();
        script::ModuleRegistry::registerModule<TestQueueModule>();
        {
            std::lock_guard guard(s_lock);
            s_received.clear();
        }
        // The process id in the folder name keeps the bundles of parallel test processes apart.
        folder = std::filesystem::temp_directory_path() / ("bridge-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // The bridge is invalidated before the modules are unregistered and the folder removed, so
        // no queued call reaches a module or a bundle that has gone.
        if (bridge)
            bridge->invalidate();
        bridge.reset();
        // The console handler is static, so it is cleared here; otherwise it would outlive the
        // test and the local it captured.
        script::Bridge::setConsoleHandler({});
        script::ModuleRegistry::remove("TestEchoModule");
        script::ModuleRegistry::remove("TestQueueModule");
        std::filesystem::remove_all(folder);
        VirtualClockFixture::TearDown();
    }

    std::string writeBundle(const std::string& text, const std::string& name = "main.jsbundle")
    {
        auto path = folder / name;
        std::ofstream(path) << text;
        return path.string();
    }

    // Starts a bridge on the bundle and waits until it has loaded or failed.
    void startBridge(const std::string& bundleText)
    {
        bridge = script::Bridge::create("file://" + writeBundle(bundleText));
        bridge->setErrorHandler([this](const script::ScriptError& e) { errors.push_back(e); });
        bridge->start();
        // Waits for either outcome, so a bundle that fails still returns here and its errors can
        // be checked.
        ASSERT_TRUE(runUntil([&] { return bridge->isLoaded() || !errors.empty(); }));
    }

    // The value of script text, or the error's message prefixed by "error: ".
    fnd::Value eval(const std::string& code)
    {
        std::optional<std::variant<fnd::Value, script::ScriptError>> outcome;
        // The callback may run on another thread, so outcome is only read once runUntil has seen
        // it set.
        bridge->evaluate(code, [&](std::variant<fnd::Value, script::ScriptError> o) { outcome = std::move(o); });
        EXPECT_TRUE(runUntil([&] { return outcome.has_value(); }));
        if (!outcome)
            return {};
        if (auto* error = std::get_if<script::ScriptError>(&*outcome))
            return "error: " + error->message;
        return std::get<fnd::Value>(*outcome);
    }

    // Lets posted work on every side settle (JavaScript thread, module queues, main loop).
    void settle()
    {
        // Three round trips through the JavaScript thread let a call hop from script to a module
        // queue and on to the main loop before anything is checked.
        for (int i = 0; i < 3; ++i)
            eval("0");
    }

    std::filesystem::path folder;
    std::shared_ptr<script::Bridge> bridge;
    std::vector<script::ScriptError> errors;
};

TEST_F(BridgeTest, ArgumentsConvertByTypeAndWrongTypesAreScriptErrors)
{
    startBridge("var ready = true;");
    ASSERT_TRUE(errors.empty());

    struct Case {
        const char* call;
        const char* method;
        fnd::Value expected;
    };
    const Case accepted[] = {
        { "NativeModules.Echo.string('商店')", "string", "商店" },
        { "NativeModules.Echo.number(12)", "number", 12 },
        { "NativeModules.Echo.number(-2.5)", "number", -2.5 },
        { "NativeModules.Echo.number(9007199254740991)", "number", 9007199254740991LL },
        { "NativeModules.Echo.boolean(false)", "boolean", false },
        { "NativeModules.Echo.array([1, 'a', null, [true]])", "array", fnd::Value::array({ 1, "a", nullptr, fnd::Value::array({ true }) }) },
        { "NativeModules.Echo.dictionary({a: {b: [1]}, c: 'x'})", "dictionary",
            fnd::Value::dictionary({ { "a", fnd::Value::dictionary({ { "b", fnd::Value::array({ 1 }) } }) }, { "c", "x" } }) },
        { "NativeModules.Echo.string(null)", "string", fnd::Value() },
        { "NativeModules.Echo.dictionary(undefined)", "dictionary", fnd::Value() },
        { "NativeModules.Echo.number()", "number", fnd::Value() },
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.call);
        auto before = received().size();
        // The trailing 'ok' makes the evaluation's value independent of what the native method
        // returns.
        EXPECT_EQ(eval(std::string(c.call) + "; 'ok'"), fnd::Value("ok"));
        // The module runs the call after the evaluation has returned, so the test waits for the
        // new record.
        ASSERT_TRUE(runUntil([&] { return received().size() == before + 1; }));
        auto last = received().back();
        EXPECT_EQ(last.method, c.method);
        EXPECT_EQ(last.arguments[0], c.expected);
        // Echo declares the main queue, so every accepted call must be recorded on the main
        // thread.
        EXPECT_TRUE(last.onMainThread);
    }

    // Each call has the wrong type for a declared argument, or a cyclic object; all must throw a
    // TypeError in script before anything reaches native code.
    const char* refused[] = {
        "NativeModules.Echo.string(12)",
        "NativeModules.Echo.number('12')",
        "NativeModules.Echo.number(true)",
        "NativeModules.Echo.boolean(1)",
        "NativeModules.Echo.array({})",
        "NativeModules.Echo.dictionary([1])",
        "NativeModules.Echo.dictionary(function () {})",
        "NativeModules.Echo.pair('a', 'b')",
        "NativeModules.Echo.dictionary((() => { const o = {}; o.self = o; return o; })())",
    };
    for (const char* call : refused) {
        SCOPED_TRACE(call);
        auto result = eval(call);
        EXPECT_TRUE(result.stringValue().starts_with("error: TypeError")) << result.stringValue();
    }
    // Lets any call that was wrongly queued arrive, so that "nothing ran" is not just "not yet".
    settle();
    for (const auto& r : received())
        EXPECT_NE(r.method, "pair") << "a refused call must not run";
    // The bridge still works afterwards.
    EXPECT_EQ(eval("NativeModules.Echo.pair('a', {k: 1}); 'ok'"), fnd::Value("ok"));
    ASSERT_TRUE(runUntil([&] { return !received().empty() && received().back().method == "pair"; }));
}

// Nesting depth of arrays and dictionaries (a scalar is 0).
int nesting(const fnd::Value& v)
{
    // For [ {v: 1} ] the inner dictionary gives 1 and the array 2, which matches how nested() in
    // the bundle counts levels.
    int deepest = 0;
    for (const auto& e : v.items())
        deepest = std::max(deepest, nesting(e));
    for (const auto& [k, e] : v.members())
        deepest = std::max(deepest, nesting(e));
    // A scalar has no items or members, so its loops add nothing and it counts 0.
    return v.isArray() || v.isDictionary() ? deepest + 1 : 0;
}

TEST_F(BridgeTest, ValuesArriveWholeOrTheCallThrowsAndNothingRuns)
{
    // nested(n) wraps 1 in n levels, alternating object and array; cycle() contains itself;
    // sparse() has the largest array length; wide(n) has n keys.
    startBridge(R"(
        function nested(levels) { let v = 1; for (let i = 0; i < levels; i++) v = i % 2 ? [v] : {v}; return v; }
        function cycle() { const a = [1]; a.push({back: a}); return a; }
        function sparse() { const a = []; a.length = 2 ** 32 - 1; return a; }
        function wide(n) { const o = {}; for (let i = 0; i < n; i++) o['k' + i] = i; return o; }
    )");
    ASSERT_TRUE(errors.empty());

    struct Arrives {
        const char* call;
        fnd::Value expected;
    };
    const Arrives arrives[] = {
        { "Echo.string('a\\u0000b')", std::string("a\0b", 3) },
        { "Echo.dictionary({k: 'a\\u0000b', 'x\\u0000y': 1})", fnd::Value::dictionary({ { "k", std::string("a\0b", 3) }, { std::string("x\0y", 3), 1 } }) },
        { "Echo.string('\\uD83D\\uDE00')", "\xF0\x9F\x98\x80" },
        { "Echo.dictionary({a: undefined, b: null, c: 1})", fnd::Value::dictionary({ { "c", 1 } }) },
        { "Echo.array([undefined, , 2])", fnd::Value::array({ nullptr, nullptr, 2 }) },
        { "Echo.number(-0)", 0 },
        { "Echo.number(1e300)", 1e300 },
        { "Echo.any(new Date(0))", "1970-01-01T00:00:00.000Z" },
        { "Echo.any(new String('s'))", "s" },
    };
    for (const auto& c : arrives) {
        SCOPED_TRACE(c.call);
        auto before = received().size();
        // From these expected values: NUL characters and surrogate pairs survive, undefined
        // members are dropped, holes and undefined array items become null, -0 arrives as 0, and
        // Dates and String objects become strings.
        EXPECT_EQ(eval(std::string("NativeModules.") + c.call + "; 'ok'"), fnd::Value("ok"));
        ASSERT_TRUE(runUntil([&] { return received().size() == before + 1; }));
        EXPECT_EQ(received().back().arguments[0], c.expected);
    }
    // The largest values there is room for still arrive.
    EXPECT_EQ(eval("NativeModules.Echo.any(nested(512)); NativeModules.Echo.array(new Array(99999).fill(7)); 'ok'"), fnd::Value("ok"));
    // The two calls of one evaluation are recorded in order, so waiting for the array call also
    // covers the nested one.
    ASSERT_TRUE(runUntil([&] { return received().back().method == "array"; }));
    auto all = received();
    // The nested value is second to last, since the 99999-item array call came after it.
    EXPECT_EQ(nesting(all[all.size() - 2].arguments[0]), 512);
    EXPECT_EQ(all.back().arguments[0].count(), 99999u);

    struct Refused {
        const char* call;
        const char* argument;
    };
    // Each entry goes one past a limit the accepted cases reach (513 levels, 100000 items, 100001
    // keys), or holds a value with no plain counterpart: non-finite numbers, symbols, functions,
    // BigInt, lone surrogates, cycles, or a getter that throws.
    const Refused refused[] = {
        { "Echo.number(NaN)", "argument 1" },
        { "Echo.number(Infinity)", "argument 1" },
        { "Echo.dictionary({n: -Infinity})", "argument 1" },
        { "Echo.any(Symbol('s'))", "argument 1" },
        { "Echo.array([1, Symbol()])", "argument 1" },
        { "Echo.any(() => 1)", "argument 1" },
        { "Echo.dictionary({f() {}})", "argument 1" },
        { "Echo.any(10n)", "argument 1" },
        { "Echo.string('\\uD800')", "argument 1" },
        { "Echo.string('x\\uDC00')", "argument 1" },
        { "Echo.dictionary({s: '\\uD800'})", "argument 1" },
        { "Echo.dictionary({['\\uDBFF']: 1})", "argument 1" },
        { "Echo.pair('a', {s: 'ok', t: '\\uDFFF\\uD800'})", "argument 2" },
        { "Echo.array(cycle())", "argument 1" },
        { "Echo.any(nested(513))", "argument 1" },
        { "Echo.dictionary(nested(600))", "argument 1" },
        { "Echo.array(sparse())", "argument 1" },
        { "Echo.array(new Array(100000).fill(0))", "argument 1" },
        { "Echo.dictionary(wide(100001))", "argument 1" },
        { "Echo.any(new Uint8Array(100001))", "argument 1" },
        { "Echo.dictionary({get x() { throw new Error('unreadable'); }})", "argument 1" },
    };
    auto before = received().size();
    for (const auto& c : refused) {
        SCOPED_TRACE(c.call);
        auto result = eval(std::string("NativeModules.") + c.call).stringValue();
        EXPECT_TRUE(result.starts_with("error: TypeError")) << result;
        EXPECT_NE(result.find(c.argument), std::string::npos) << result;
        // The text before '(' is the module and method, such as Echo.number, which the message
        // must name besides the argument number.
        std::string method = std::string(c.call).substr(0, std::string(c.call).find('('));
        EXPECT_NE(result.find(method), std::string::npos) << result;
    }
    settle();
    // Every refused call must be rejected before anything is queued, so the record count stays
    // where it was before the loop.
    EXPECT_EQ(received().size(), before) << "a refused call must not run";
    // The message names what was wrong, for the script's author.
    EXPECT_NE(eval("NativeModules.Echo.dictionary({s: '\\uD800'})").stringValue().find("lone surrogate"), std::string::npos);
}

TEST_F(BridgeTest, UnknownModulesAndMethodsAreScriptErrors)
{
    startBridge("");
    // An unknown module and an unknown method on a known module both throw TypeError in the
    // evaluating script.
    EXPECT_TRUE(eval("NativeModules.Nope.call()").stringValue().starts_with("error: TypeError"));
    EXPECT_TRUE(eval("NativeModules.Echo.nope()").stringValue().starts_with("error: TypeError"));
    // Thrown outside an evaluation (in a timer), the error reaches the bridge's handler.
    eval("setTimeout(() => NativeModules.Echo.nope(), 0)");
    // The timeout only fires when the virtual clock is advanced; its error reaches no evaluation
    // callback, so it goes to the error handler.
    advance(0);
    ASSERT_TRUE(runUntil([&] { return !errors.empty(); }));
    EXPECT_NE(errors[0].message.find("TypeError"), std::string::npos);
}

TEST_F(BridgeTest, PromisesResolveAndRejectWithCodeMessageAndError)
{
    startBridge(R"(
        var outcome = [];
        NativeModules.Echo.settle(true).then(v => outcome.push({resolved: v}));
        NativeModules.Echo.settle(false).catch(e => outcome.push({
            code: e.code, message: e.message, domain: e.domain, nativeCode: e.nativeCode,
            description: e.userInfo.NSLocalizedDescription, isError: e instanceof Error }));
    )");
    fnd::Value outcome;
    // Re-evaluates outcome until both promise callbacks have run, since they settle after the
    // bundle has loaded.
    ASSERT_TRUE(runUntil([&] { return (outcome = eval("outcome")).count() == 2; }));
    EXPECT_EQ(outcome[0]["resolved"]["answer"], fnd::Value(42));
    const auto& rejected = outcome[1];
    EXPECT_EQ(rejected["code"], fnd::Value("-10002"));
    EXPECT_EQ(rejected["message"], fnd::Value("没有找到用户名或密码"));
    EXPECT_EQ(rejected["domain"], fnd::Value("kQVServerDomain"));
    EXPECT_EQ(rejected["nativeCode"], fnd::Value(-10002));
    EXPECT_EQ(rejected["description"], fnd::Value("没有找到用户名或密码"));
    EXPECT_EQ(rejected["isError"], fnd::Value(true));
    settle();
    // settle gives the module's later resolve("late") time to arrive; a second entry in outcome
    // would mean it took effect.
    EXPECT_EQ(eval("outcome.length"), fnd::Value(2)) << "a second settling is ignored";
}

TEST_F(BridgeTest, MethodQueuesAndConstants)
{
    int before = TestEchoModule::constantsComputed;
    startBridge("NativeModules.TestQueueModule.ping(1); NativeModules.Echo.string('x');");
    // startBridge waits for loading, and the constants are computed once during that set-up.
    EXPECT_EQ(TestEchoModule::constantsComputed, before + 1) << "computed once per bridge set-up";
    EXPECT_EQ(eval("NativeModules.Echo.HOST"), fnd::Value("https://example.test/"));
    EXPECT_EQ(eval("NativeModules.Echo.computedOnMain"), fnd::Value(true));
    ASSERT_TRUE(runUntil([&] { return received().size() == 2; }));
    for (const auto& r : received()) {
        if (r.method == "ping")
            EXPECT_FALSE(r.onMainThread) << "a module without a queue runs on its own";
        else
            EXPECT_TRUE(r.onMainThread);
    }
    // Each bridge has its own instances.
    auto first = bridge->moduleForName("Echo");
    // A second bridge on an empty bundle, used only to show that module instances are per bridge.
    auto second = script::Bridge::create("file://" + writeBundle(""));
    second->start();
    EXPECT_NE(second->moduleForName("Echo"), first);
    // A module instance points back to the bridge that created it.
    EXPECT_EQ(first->bridge(), bridge);
    second->invalidate();
}

TEST_F(BridgeTest, TimersRunOnTheVirtualClock)
{
    startBridge(R"(
        var fired = [];
        setTimeout((a, b) => fired.push('once:' + a + b), 1000, 'x', 'y');
        var cancelled = setTimeout(() => fired.push('cancelled'), 500);
        clearTimeout(cancelled);
        var ticks = 0;
        var interval = setInterval(() => { ticks++; if (ticks === 3) clearInterval(interval); }, 250);
    )");
    // With the clock at zero nothing has fired; settle only makes sure the bundle's timers are
    // registered.
    settle();
    // advance takes seconds while the script's delays are milliseconds: 0.999 s passes the
    // interval's ticks at 250, 500 and 750 ms, which clears it on the third, but stops 1 ms short
    // of the 1000 ms timeout.
    advance(0.999);
    settle();
    EXPECT_EQ(eval("fired.length"), fnd::Value(0));
    EXPECT_EQ(eval("ticks"), fnd::Value(3));
    // Reaching 1000 ms fires the timeout, which passes 'x' and 'y' as its arguments; the cancelled
    // 500 ms timer never ran.
    advance(0.001);
    settle();
    EXPECT_EQ(eval("fired"), fnd::Value::array({ "once:xy" }));
    // Ten more seconds change nothing, showing clearTimeout and clearInterval held.
    advance(10);
    settle();
    EXPECT_EQ(eval("ticks"), fnd::Value(3));
    EXPECT_EQ(eval("fired.length"), fnd::Value(1));
}

TEST_F(BridgeTest, ScriptErrorsReachTheHandler)
{
    struct Case {
        const char* bundle;
        const char* expected;
    };
    const Case cases[] = {
        { "var x = ;", "SyntaxError" },
        { "throw new Error('component broke');", "component broke" },
        { "NativeModules.Missing.open();", "TypeError" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundle);
        // startBridge replaces bridge on each pass; errors is emptied so each bundle must report
        // exactly one error of its own.
        errors.clear();
        startBridge(c.bundle);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].message.find(c.expected), std::string::npos) << errors[0].message;
        // A bundle that fails while loading must not count as loaded.
        EXPECT_FALSE(bridge->isLoaded());
        bridge->invalidate();
    }

    errors.clear();
    // Set up by hand rather than through startBridge, because the bundle file does not exist and
    // this only waits for the error.
    bridge = script::Bridge::create("file://" + (folder / "missing.jsbundle").string());
    bridge->setErrorHandler([this](const script::ScriptError& e) { errors.push_back(e); });
    bridge->start();
    ASSERT_TRUE(runUntil([&] { return !errors.empty(); }));
    EXPECT_NE(errors[0].message.find("cannot be read"), std::string::npos);
}

TEST_F(BridgeTest, ConsoleGoesToTheHandler)
{
    std::vector<std::pair<script::ConsoleLevel, fnd::Value>> lines;
    // lines is local, so TearDown must clear this static handler before the reference goes stale.
    script::Bridge::setConsoleHandler([&](script::ConsoleLevel level, const fnd::Value& args) { lines.emplace_back(level, args); });
    startBridge("console.log('a', 1, {loginPass: 'p', f() {}, n: NaN}, 'x\\u0000y'); console.warn('w'); console.error(new Error('bad'));");
    ASSERT_TRUE(runUntil([&] { return lines.size() == 3; }));
    EXPECT_EQ(lines[0].first, script::ConsoleLevel::Log);
    EXPECT_EQ(lines[0].second[0], fnd::Value("a"));
    EXPECT_EQ(lines[0].second[1], fnd::Value(1));
    // The function member and the NaN member are dropped, while the loginPass member arrives
    // unchanged.
    EXPECT_EQ(lines[0].second[2], fnd::Value::dictionary({ { "loginPass", "p" } })) << "objects reach the handler whole, for it to filter";
    EXPECT_EQ(lines[0].second[3], fnd::Value(std::string("x\0y", 3)));
    EXPECT_EQ(lines[1].first, script::ConsoleLevel::Warn);
    EXPECT_EQ(lines[2].first, script::ConsoleLevel::Error);
    // An Error argument arrives as text that includes its name and message.
    EXPECT_NE(lines[2].second[0].stringValue().find("Error: bad"), std::string::npos);
}

TEST_F(BridgeTest, FetchUsesTheSharedCookies)
{
    LoopbackServer server;
    server.route("GET", "/api/store/info", LoopbackServer::Reply::json(R"({"code":200,"data":{"name":"小店"}})"));
    server.route("POST", "/api/echo", [](const LoopbackServer::Request& r) { return LoopbackServer::Reply::json(r.body, 201); });
    server.route("GET", "/api/missing", LoopbackServer::Reply::json(R"({"desc":"没有"})", 404));
    net::Cookie session;
    session.name = "SESSION";
    session.value = "abc";
    session.domain = "127.0.0.1";
    // The cookie is set in the shared storage that the bridge's fetch must use for requests to the
    // loopback host.
    net::CookieStorage::shared().setCookie(session);

    // Four fetches: a JSON GET, a POST whose body is echoed back with status 201, a 404 read as
    // text, and a file URL that must be rejected.
    startBridge("var out = {};"
                "fetch('" + server.baseURL() + "api/store/info').then(r => r.json()).then(j => out.info = j.data.name);"
                "fetch('" + server.baseURL() + "api/echo', {method: 'post', headers: {'Content-Type': 'application/json'}, body: JSON.stringify({n: 1})})"
                "  .then(r => r.json().then(j => out.echo = [r.status, r.ok, j.n]));"
                "fetch('" + server.baseURL() + "api/missing').then(r => r.text().then(t => out.missing = [r.status, r.ok, t]));"
                "fetch('file:///etc/passwd').catch(e => out.refused = e.message);");
    fnd::Value out;
    // Each fetch fills one key of out, so four keys mean every request has settled.
    ASSERT_TRUE(runUntil([&] { return (out = eval("out")).count() == 4; }));
    EXPECT_EQ(out["info"], fnd::Value("小店"));
    EXPECT_EQ(out["echo"], fnd::Value::array({ 201, true, 1 }));
    EXPECT_EQ(out["missing"], fnd::Value::array({ 404, false, R"({"desc":"没有"})" }));
    // Only that some message was given is checked, not its wording.
    EXPECT_FALSE(out["refused"].stringValue().empty());
    auto requests = server.requestsTo("/api/store/info");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].cookies["SESSION"], "abc");
    // Removed so the cookie does not reach requests in later tests through the shared storage.
    net::CookieStorage::shared().deleteCookie(session);
}

TEST_F(BridgeTest, AppEventsReachListeners)
{
    startBridge("var got = []; var sub = AppEvents.addListener('complete', b => got.push(b === null ? 'none' : b.k));");
    // A null body makes the listener push 'none', and the "other" event must not reach a
    // "complete" listener.
    bridge->sendAppEvent("complete");
    bridge->sendAppEvent("other", fnd::Value::dictionary({ { "k", "x" } }));
    bridge->sendAppEvent("complete", fnd::Value::dictionary({ { "k", "v" } }));
    settle();
    EXPECT_EQ(eval("got"), fnd::Value::array({ "none", "v" }));
    eval("sub.remove()");
    // After sub.remove() this event must reach nothing, so got stays at two entries.
    bridge->sendAppEvent("complete");
    settle();
    EXPECT_EQ(eval("got.length"), fnd::Value(2));
}

TEST_F(BridgeTest, NothingArrivesAfterInvalidate)
{
    startBridge("var n = 0; setInterval(() => NativeModules.Echo.string('tick'), 100);");
    settle();
    // 100 ms gives exactly one interval tick and so one record.
    advance(0.1);
    ASSERT_TRUE(runUntil([&] { return received().size() == 1; }));
    bridge->invalidate();
    // Another second would give ten more ticks if the timer were still alive; runUntilIdle then
    // drains anything the main loop still holds.
    advance(1);
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(received().size(), 1u);
    bridge.reset();
}

}
