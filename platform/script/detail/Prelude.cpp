/*
 * Holds the JavaScript source of the prelude: one function that takes a native object and the
 * module configuration, installs the globals scripts use and returns the entry points through
 * which the native side calls in. Calls out go through native with numeric ids kept in the
 * callbacks, timers and fetches maps. The replies come back through invokeCallback, fireTimer,
 * fetchDone and fetchFailed, which find the id, remove it unless it is a repeating timer, and
 * ignore ids they no longer hold. appEvent and viewEvent pass events on, and callFunction calls a
 * named method of a global object, throwing TypeError when there is none.
 */
#include "platform/script/detail/Prelude.h"

namespace script::detail {

// A promise method parks resolve and reject under a fresh id, dropping the entry again if
// native.call throws; other methods pass id 0 and get no reply. Timer delays become non-negative
// numbers: "abc" or −5 give 0. A one-shot timer leaves the map before its callback runs, so
// clearing it from there does not reach native. A response is ok for statuses 200 to 299, so 204
// is and 304 is not. json() parses inside a promise, so bad JSON rejects instead of throwing.
// appEvent walks a copy of the listener set, so a listener that removes itself does not disturb
// the dispatch.
const char* const PreludeSource = R"JS((function (native, config) {
    "use strict";
    const g = globalThis;
    const callbacks = new Map();
    let nextCallback = 1;
    const timers = new Map();
    let nextTimer = 1;
    const fetches = new Map();
    let nextFetch = 1;
    const appListeners = new Map();
    let viewEventHandler = null;

    function nativeError(e) {
        const error = new Error(e.message);
        error.code = e.code;
        if (e.domain !== undefined) {
            error.domain = e.domain;
            error.nativeCode = e.nativeCode;
            error.userInfo = e.userInfo;
        }
        return error;
    }

    const NativeModules = {};
    config.forEach((m, moduleIndex) => {
        const module = Object.assign({}, m.constants || {});
        m.methods.forEach((method, methodIndex) => {
            module[method.name] = method.promise
                ? (...args) => {
                    const id = nextCallback++;
                    const promise = new Promise((resolve, reject) => callbacks.set(id, { resolve, reject }));
                    try {
                        native.call(moduleIndex, methodIndex, args, id);
                    } catch (e) {
                        callbacks.delete(id);
                        throw e;
                    }
                    return promise;
                }
                : (...args) => { native.call(moduleIndex, methodIndex, args, 0); };
        });
        NativeModules[m.name] = Object.freeze(module);
    });
    g.NativeModules = Object.freeze(NativeModules);

    function addTimer(fn, ms, args, repeats) {
        if (typeof fn !== "function")
            throw new TypeError("The timer callback is not a function");
        const id = nextTimer++;
        timers.set(id, { fn, args, repeats });
        native.setTimer(id, Math.max(0, Number(ms) || 0), repeats);
        return id;
    }
    g.setTimeout = (fn, ms, ...args) => addTimer(fn, ms, args, false);
    g.setInterval = (fn, ms, ...args) => addTimer(fn, ms, args, true);
    g.clearTimeout = g.clearInterval = (id) => {
        if (timers.delete(id))
            native.clearTimer(id);
    };

    const printable = (a) => {
        if (a instanceof Error)
            return a.stack ? a.name + ": " + a.message + "\n" + a.stack : String(a);
        if (a === undefined || typeof a === "function" || typeof a === "symbol" || typeof a === "bigint")
            return String(a);
        return a;
    };
    const out = (level) => (...args) => native.log(level, args.map(printable));
    g.console = { log: out(0), info: out(0), debug: out(0), warn: out(1), error: out(2) };

    class Headers {
        constructor(init) {
            this._map = {};
            if (init)
                for (const k of Object.keys(init))
                    this._map[k.toLowerCase()] = String(init[k]);
        }
        get(name) {
            const v = this._map[String(name).toLowerCase()];
            return v === undefined ? null : v;
        }
        has(name) { return this.get(name) !== null; }
        forEach(fn) { for (const k of Object.keys(this._map)) fn(this._map[k], k, this); }
    }
    g.Headers = Headers;
    g.fetch = (input, init) => new Promise((resolve, reject) => {
        init = init || {};
        const headers = {};
        if (init.headers)
            for (const k of Object.keys(init.headers))
                headers[k] = String(init.headers[k]);
        const id = nextFetch++;
        fetches.set(id, { resolve, reject });
        const body = init.body === undefined || init.body === null ? null : String(init.body);
        native.fetch(id, String(input), String(init.method || "GET").toUpperCase(), headers, body);
    });

    const components = new Map();
    const runnables = new Map();
    let renderer = null;
    g.AppRegistry = {
        registerComponent(name, provider) { components.set(name, provider); return name; },
        registerRunnable(name, run) { runnables.set(name, run); return name; },
        setRenderer(fn) { renderer = fn; },
        getAppKeys() { return [...new Set([...components.keys(), ...runnables.keys()])]; },
        runApplication(name, parameters) {
            if (runnables.has(name))
                return runnables.get(name)(parameters);
            if (!components.has(name))
                throw new Error("The component \"" + name + "\" is not in this bundle");
            if (!renderer)
                throw new Error("The bundle has no renderer for \"" + name + "\"");
            return renderer(components.get(name)(), parameters);
        },
    };

    g.AppEvents = {
        addListener(name, fn) {
            let set = appListeners.get(name);
            if (!set)
                appListeners.set(name, set = new Set());
            set.add(fn);
            return { remove: () => set.delete(fn) };
        },
        removeAllListeners(name) { appListeners.delete(name); },
    };
    g.ViewEvents = { setHandler(fn) { viewEventHandler = fn; } };
    g.ErrorUtils = {
        reportFatalError(e) {
            native.reportError(String(e && e.message !== undefined ? e.message : e), String((e && e.stack) || ""));
        },
    };

    return {
        invokeCallback(id, ok, payload) {
            const cb = callbacks.get(id);
            if (!cb)
                return;
            callbacks.delete(id);
            if (ok)
                cb.resolve(payload);
            else
                cb.reject(nativeError(payload));
        },
        fireTimer(id) {
            const t = timers.get(id);
            if (!t)
                return;
            if (!t.repeats)
                timers.delete(id);
            t.fn(...t.args);
        },
        fetchDone(id, r) {
            const f = fetches.get(id);
            if (!f)
                return;
            fetches.delete(id);
            const body = r.body;
            f.resolve({
                ok: r.status >= 200 && r.status < 300,
                status: r.status,
                url: r.url,
                headers: new Headers(r.headers),
                text: () => Promise.resolve(body),
                json: () => Promise.resolve().then(() => JSON.parse(body)),
            });
        },
        fetchFailed(id, message) {
            const f = fetches.get(id);
            if (!f)
                return;
            fetches.delete(id);
            f.reject(new TypeError(message));
        },
        appEvent(name, body) {
            const set = appListeners.get(name);
            if (set)
                for (const fn of [...set])
                    fn(body);
        },
        viewEvent(tag, name, body) {
            if (viewEventHandler)
                viewEventHandler(tag, name, body);
        },
        callFunction(object, method, args) {
            const target = g[object];
            if (!target || typeof target[method] !== "function")
                throw new TypeError("There is no function " + object + "." + method);
            return target[method](...args);
        },
    };
}))JS";

}
