/*
 * Subscribes to a Signal and stores every value, any error and the completion count in a shared
 * Recorder for later assertions. The callbacks hold only a weak pointer, so the subscription does
 * not keep the recorder alive. The stored disposable lets tests cancel the subscription or check
 * whether it has ended.
 */
#pragma once

#include "platform/rx/Signal.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Subscribes to a Signal and keeps what it receives, for assertions.
template<class T>
struct Recorder {
    std::vector<T> values;
    std::optional<fnd::Error> error;
    // A count rather than a flag, so tests can check that completion arrived exactly once.
    int completions { 0 };
    std::shared_ptr<rx::Disposable> disposable;

    bool completed() const { return completions > 0; }
    bool ended() const { return completed() || error.has_value(); }
};

template<class T>
std::shared_ptr<Recorder<T>> record(const rx::Signal<T>& signal)
{
    auto r = std::make_shared<Recorder<T>>();
    std::weak_ptr<Recorder<T>> weak = r;
    r->disposable = signal.subscribe(
        [weak](const T& v) {
            if (auto r = weak.lock())
                r->values.push_back(v);
        },
        [weak](const fnd::Error& e) {
            if (auto r = weak.lock())
                r->error = e;
        },
        [weak] {
            if (auto r = weak.lock())
                ++r->completions;
        });
    return r;
}

inline fnd::Error testError(std::int64_t code = 7)
{
    return fnd::Error::make("TestDomain", code, "test failure");
}
