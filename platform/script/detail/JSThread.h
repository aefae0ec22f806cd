#pragma once

#include <functional>
#include <memory>

// Internal to platform/script.
namespace script::detail {

// A thread with a GLib main context of its own (the thread default there) running a main loop.
// Tasks posted from any thread run on it in the order posted; each counts as background work
// until it has returned. The destructor runs the tasks already posted, stops and joins.
class JSThread {
public:
    JSThread();
    ~JSThread();

    void post(std::function<void()> task);
    bool isCurrent() const;
    // Stops taking tasks: later posts are dropped. Runs `last` on the thread after the tasks
    // already posted, then ends the loop and joins.
    void stop(std::function<void()> last);

    JSThread(const JSThread&) = delete;
    JSThread& operator=(const JSThread&) = delete;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}
