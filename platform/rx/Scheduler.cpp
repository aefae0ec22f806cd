/*
 * Implements the built-in schedulers and the repeating timer shared by all of them. The
 * main-thread scheduler posts blocks to the main run loop. The immediate scheduler runs blocks
 * inline and hands timed blocks to the main thread. The queue scheduler serialises blocks through
 * a mutex-guarded deque that one drain task at a time empties on a global dispatch queue. Each
 * cancellable block shares an atomic flag with its Disposable and checks it just before running;
 * timed blocks also cancel their timer id. perform marks the running scheduler in a thread-local
 * so that currentScheduler can find it.
 */
#include "platform/rx/Scheduler.h"

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/rx/SerialDisposable.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

namespace rx {

namespace {

// Set by perform only while a block runs and restored afterwards; a raw pointer, so it is valid
// only during that block.
thread_local Scheduler* t_current = nullptr;

using Flag = std::shared_ptr<std::atomic<bool>>;

// Starts false; disposing sets it true. A block that has already started is not stopped by it.
Flag makeFlag() { return std::make_shared<std::atomic<bool>>(false); }

class MainThreadScheduler final : public Scheduler {
public:
    MainThreadScheduler() : Scheduler("com.ReactiveCocoa.RACScheduler.mainThreadScheduler") { }

    std::shared_ptr<Disposable> schedule(std::function<void()> block) override
    {
        auto cancelled = makeFlag();
        auto self = shared_from_this();
        dispatch::RunLoop::main().post([self, cancelled, block = std::move(block)] {
            if (!*cancelled)
                static_cast<MainThreadScheduler&>(*self).perform(block);
        });
        // Disposal only sets the flag; the posted block still comes round on the loop but then
        // does nothing.
        return Disposable::create([cancelled] { *cancelled = true; });
    }

    std::shared_ptr<Disposable> after(dispatch::TimeInterval delay, std::function<void()> block) override
    {
        // Negative delays clamp to zero: a delay of -3 at now = 10 gives due = 10.
        return at(dispatch::Clock::current()->now() + std::max(0.0, delay), std::move(block));
    }

    std::shared_ptr<Disposable> at(dispatch::TimeInterval due, std::function<void()> block) override
    {
        auto cancelled = makeFlag();
        auto self = shared_from_this();
        auto id = dispatch::RunLoop::main().postAt(due, [self, cancelled, block = std::move(block)] {
            if (!*cancelled)
                static_cast<MainThreadScheduler&>(*self).perform(block);
        });
        // The flag also covers a timer that has already fired and whose block is waiting on the
        // loop, where cancelling the id comes too late.
        return Disposable::create([cancelled, id] {
            *cancelled = true;
            dispatch::RunLoop::main().cancel(id);
        });
    }

    using Scheduler::perform;
};

class ImmediateScheduler final : public Scheduler {
public:
    ImmediateScheduler() : Scheduler("com.ReactiveCocoa.RACScheduler.immediateScheduler") { }

    std::shared_ptr<Disposable> schedule(std::function<void()> block) override
    {
        // Runs before returning, so the returned Disposable has nothing left to cancel. It
        // bypasses perform, so currentScheduler does not change during the block.
        block();
        return Disposable::create();
    }

    std::shared_ptr<Disposable> after(dispatch::TimeInterval delay, std::function<void()> block) override
    {
        // Waiting here would block the caller; the main loop's timer runs the block instead.
        return Scheduler::mainThreadScheduler()->after(delay, std::move(block));
    }

    std::shared_ptr<Disposable> at(dispatch::TimeInterval due, std::function<void()> block) override
    {
        return Scheduler::mainThreadScheduler()->at(due, std::move(block));
    }
};

// A serial scheduler over a global concurrent queue: one drain task at a time runs the pending
// blocks in order.
class QueueScheduler final : public Scheduler {
public:
    QueueScheduler(dispatch::Priority priority, std::string label)
        : Scheduler(std::move(label))
        , m_priority(priority)
    {
    }

    std::shared_ptr<Disposable> schedule(std::function<void()> block) override
    {
        auto cancelled = makeFlag();
        enqueue(cancelled, std::move(block));
        return Disposable::create([cancelled] { *cancelled = true; });
    }

    std::shared_ptr<Disposable> after(dispatch::TimeInterval delay, std::function<void()> block) override
    {
        return at(dispatch::Clock::current()->now() + std::max(0.0, delay), std::move(block));
    }

    std::shared_ptr<Disposable> at(dispatch::TimeInterval due, std::function<void()> block) override
    {
        auto cancelled = makeFlag();
        // Weak, so a pending timer does not keep the scheduler alive; if the scheduler is gone
        // when the timer fires, the block is dropped.
        std::weak_ptr<Scheduler> weak = weak_from_this();
        auto priority = m_priority;
        // When due, the block is enqueued rather than run, so it keeps serial order with the other
        // blocks. It keeps the same flag, so disposing after the enqueue still skips it.
        auto id = dispatch::Queue::global(priority).postAt(due, [weak, cancelled, block = std::move(block)]() mutable {
            if (*cancelled)
                return;
            if (auto self = weak.lock())
                static_cast<QueueScheduler&>(*self).enqueue(cancelled, std::move(block));
        });
        return Disposable::create([cancelled, priority, id] {
            *cancelled = true;
            dispatch::Queue::global(priority).cancel(id);
        });
    }

private:
    struct Task {
        Flag cancelled;
        std::function<void()> block;
    };

    // Only the push that finds no drain running posts a drain task. Three schedule calls in a row
    // therefore give one drain task that runs all three.
    void enqueue(Flag cancelled, std::function<void()> block)
    {
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back({ std::move(cancelled), std::move(block) });
            if (m_draining)
                return;
            m_draining = true;
        }
        // The drain task holds the scheduler strongly until the deque is empty.
        auto self = std::static_pointer_cast<QueueScheduler>(shared_from_this());
        dispatch::Queue::global(m_priority).post([self] { self->drain(); });
    }

    // Pops one task under the lock and runs it outside the lock, so a block may schedule onto this
    // same scheduler; that task joins the same loop.
    void drain()
    {
        for (;;) {
            Task task;
            {
                std::lock_guard lock(m_mutex);
                if (m_tasks.empty()) {
                    // Cleared under the same lock as the empty check, so a push that races with
                    // the end either is seen here or posts a new drain.
                    m_draining = false;
                    return;
                }
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            // Cancelled tasks are still popped, just not run.
            if (!*task.cancelled)
                perform(task.block);
        }
    }

    dispatch::Priority m_priority;
    std::mutex m_mutex;
    std::deque<Task> m_tasks;
    // True from the push that posts a drain until that drain finds the deque empty.
    bool m_draining { false };
};

}

std::shared_ptr<Scheduler> Scheduler::immediateScheduler()
{
    // Created once, thread-safely, and kept for the life of the program.
    static auto scheduler = std::shared_ptr<Scheduler>(new ImmediateScheduler());
    return scheduler;
}

std::shared_ptr<Scheduler> Scheduler::mainThreadScheduler()
{
    static auto scheduler = std::shared_ptr<Scheduler>(new MainThreadScheduler());
    return scheduler;
}

std::shared_ptr<Scheduler> Scheduler::scheduler(Priority priority, std::string label)
{
    // The four priorities map onto two global queues.
    auto queue = (priority == Priority::High || priority == Priority::Default) ? dispatch::Priority::Default
                                                                                : dispatch::Priority::Background;
    if (label.empty())
        label = "com.ReactiveCocoa.RACScheduler.backgroundScheduler";
    // Each call makes a new scheduler, so blocks on two such schedulers are not serialised with
    // each other.
    return std::shared_ptr<Scheduler>(new QueueScheduler(queue, std::move(label)));
}

std::shared_ptr<Scheduler> Scheduler::currentScheduler()
{
    if (t_current)
        return t_current->shared_from_this();
    if (dispatch::RunLoop::main().isMainThread())
        return mainThreadScheduler();
    return nullptr;
}

void Scheduler::perform(const std::function<void()>& block)
{
    // Saving the previous value lets a block run inline inside another scheduler's block restore
    // the outer one afterwards.
    auto previous = std::exchange(t_current, this);
    block();
    t_current = previous;
}

std::shared_ptr<Disposable> Scheduler::after(dispatch::TimeInterval delay, dispatch::TimeInterval repeatEvery,
    std::function<void()> block)
{
    struct Timer : std::enable_shared_from_this<Timer> {
        std::shared_ptr<Scheduler> scheduler;
        std::function<void()> block;
        dispatch::TimeInterval firstDue;
        dispatch::TimeInterval interval;
        std::shared_ptr<SerialDisposable> serial = SerialDisposable::create();

        // Due times come from tick numbers: with firstDue 100 and interval 0.5, ticks fall at 100,
        // 100.5 and 101 however late each one fires.
        void arm(std::uint64_t tick)
        {
            // An absolute due time: reading the clock here and again when the delay is turned
            // into a due time would let a tick slip by however far the clock moved in between.
            auto due = firstDue + static_cast<double>(tick) * interval;
            auto self = shared_from_this();
            // Replacing the previous tick's disposable keeps exactly one pending tick in the
            // serial disposable.
            serial->setDisposable(scheduler->at(due, [self, tick] {
                // The next tick is armed before the block runs, so disposing from inside the block
                // also cancels the tick just armed.
                self->arm(tick + 1);
                self->block();
            }));
        }
    };
    auto timer = std::make_shared<Timer>();
    timer->scheduler = shared_from_this();
    timer->block = std::move(block);
    timer->firstDue = dispatch::Clock::current()->now() + std::max(0.0, delay);
    // Floors the interval so that a repeatEvery of zero or less does not put every tick at
    // firstDue.
    timer->interval = std::max(repeatEvery, 1e-6);
    timer->arm(0);
    // The pending block keeps the timer going until the returned disposable is disposed.
    auto serial = timer->serial;
    // The handle holds only the serial disposable, not the timer.
    return Disposable::create([serial] { serial->dispose(); });
}

}
