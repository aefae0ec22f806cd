#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/rx/Disposable.h"

#include <functional>
#include <memory>
#include <string>

namespace rx {

// Where and when blocks run. Every delay is measured on dispatch::Clock::current(), so a virtual
// clock drives timers in tests. Each scheduled block can be cancelled through the returned
// Disposable until it starts.
class Scheduler : public std::enable_shared_from_this<Scheduler> {
public:
    enum class Priority { High, Default, Low, Background };

    // Runs blocks at once on the calling thread. Its delayed blocks run on the main run loop.
    static std::shared_ptr<Scheduler> immediateScheduler();
    // Runs blocks on the main run loop, always on a later pass (never inline).
    static std::shared_ptr<Scheduler> mainThreadScheduler();
    // A new serial scheduler: blocks run one at a time, in order, on the global queue of that
    // priority (High and Default share the default queue, Low and Background the background one).
    static std::shared_ptr<Scheduler> scheduler(Priority = Priority::Default, std::string label = {});
    // The scheduler running the current block; the main-thread scheduler on the main thread;
    // otherwise null.
    static std::shared_ptr<Scheduler> currentScheduler();

    virtual std::shared_ptr<Disposable> schedule(std::function<void()> block) = 0;
    virtual std::shared_ptr<Disposable> after(dispatch::TimeInterval delay, std::function<void()> block) = 0;
    // Runs the block at an absolute time on dispatch::Clock::current()->now()'s scale.
    virtual std::shared_ptr<Disposable> at(dispatch::TimeInterval due, std::function<void()> block) = 0;
    // Runs the block `delay` seconds from now and then every `repeatEvery` seconds (due times do
    // not drift) until disposed.
    std::shared_ptr<Disposable> after(dispatch::TimeInterval delay, dispatch::TimeInterval repeatEvery,
        std::function<void()> block);

    const std::string& label() const { return m_label; }

    virtual ~Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

protected:
    explicit Scheduler(std::string label) : m_label(std::move(label)) { }
    // Runs the block with this scheduler as the thread's current scheduler.
    void perform(const std::function<void()>& block);

private:
    std::string m_label;
};

}
