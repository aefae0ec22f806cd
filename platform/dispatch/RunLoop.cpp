/*
 * Implements the main run loop: posted tasks wait in a first-in-first-out deque and timers in a
 * map ordered by (ready time, sequence), with a second map from id to timer so that cancel() can
 * find a timer's place in that order. Every run method repeatedly calls runOne(), which takes the
 * earliest ready item under the mutex and runs it after the lock is released, so a task may post,
 * cancel or start a nested loop. When nothing is ready, the loops sleep on a condition variable
 * whose counter is bumped by every post, new timer, wake() and quit(). Under a virtual clock,
 * runUntil() moves time itself through VirtualClock::stepTowards, or waits in real time while
 * BackgroundWork reports pending work.
 */
#include "platform/dispatch/RunLoop.h"

#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/Internal.h"
#include "platform/dispatch/VirtualClock.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace dispatch {

namespace {

// The deepest nesting of running loops; DepthGuard refuses to enter beyond it.
constexpr int MaxNesting = 32;
constexpr TimeInterval MinRepeatInterval = 0.001;
// The total real time runUntil() may spend waiting for background work under a virtual clock,
// summed over all its waits.
constexpr auto VirtualWaitCap = std::chrono::seconds(20);

// Set once, by main(); existing() reads it so that other code can reach the loop without creating
// it.
std::atomic<RunLoop*> s_main { nullptr };
// Pre-incremented by newTimerId(), so the first id is 1 and 0 stays free to mean "no timer".
std::atomic<TimerId> s_lastTimerId { 0 };

// When a task or timer became ready, and its place among everything posted or scheduled.
using Key = std::pair<TimeInterval, std::uint64_t>;

// A task's key holds the clock time at post() and a sequence number, so takeNextLocked() can
// compare it directly with timer keys.
struct Task {
    Key key;
    std::function<void()> run;
};

struct Timer {
    Key key;
    TimeInterval interval = 0; // 0 for a one-shot timer
    // Shared so that a tick that is running keeps its function alive even after cancel() or a
    // one-shot's removal drops the timer's copy.
    std::shared_ptr<std::function<void()>> run;
};

// What the loop took to run next; destroyed after running, outside the lock.
struct Next {
    std::function<void()> task;
    std::shared_ptr<std::function<void()>> tick;

    explicit operator bool() const { return task || tick; }
    void run()
    {
        if (tick)
            (*tick)();
        else
            task();
    }
};

}

TimerId internal::newTimerId()
{
    return ++s_lastTimerId;
}

// Everything here is guarded by the mutex except mainThread, set once in the constructor, and
// depth, which only the run methods touch.
struct RunLoop::State {
    std::thread::id mainThread;

    mutable std::mutex mutex;
    std::condition_variable wakeup;
    std::deque<Task> tasks;
    // schedule maps a key to its timer id and timers maps the id back to a timer holding that same
    // key; every change must update both maps together.
    std::map<Key, TimerId> schedule;
    std::unordered_map<TimerId, Timer> timers;
    // One counter for tasks and timers alike, so items ready at the same time run in the order
    // they were posted or scheduled.
    std::uint64_t sequence = 0;
    std::uint64_t wakeups = 0; // bumped by everything that should wake a waiting loop
    bool quitRequested = false;

    int depth = 0; // running loops on the main thread, nested ones included

    // Takes a timer only when it is due and its key sorts before the front task's: a timer due at
    // 5.0 with sequence 3 beats a task posted at 5.0 with sequence 7. Otherwise it takes the front
    // task, and if neither is ready it returns an empty Next.
    Next takeNextLocked(TimeInterval now)
    {
        Next next;
        bool timerDue = !schedule.empty() && schedule.begin()->first.first <= now;
        if (timerDue && (tasks.empty() || schedule.begin()->first < tasks.front().key)) {
            auto entry = schedule.begin();
            auto timer = timers.find(entry->second);
            schedule.erase(entry);
            next.tick = timer->second.run;
            if (timer->second.interval > 0) {
                // Rescheduled before it runs, so that the tick may cancel itself.
                TimeInterval due = timer->second.key.first + timer->second.interval;
                // Example: interval 1, previous due 10, now 13.5; 11 is already past, so the next
                // tick is due at 14.5.
                if (due <= now)
                    due = now + timer->second.interval; // fell behind: skip the missed ticks
                // A fresh sequence number puts the rescheduled tick behind other timers already
                // due at the same time.
                timer->second.key = { due, ++sequence };
                schedule.emplace(timer->second.key, timer->first);
            } else {
                // A one-shot timer is removed before it runs, so a cancel() from inside its own
                // task finds nothing.
                timers.erase(timer);
            }
        } else if (!tasks.empty()) {
            next.task = std::move(tasks.front().run);
            tasks.pop_front();
        }
        return next;
    }

    bool hasReadyLocked(TimeInterval now) const
    {
        return !tasks.empty() || (!schedule.empty() && schedule.begin()->first.first <= now);
    }

    void wakeLocked()
    {
        ++wakeups;
        wakeup.notify_all();
    }

    // Waking makes a loop that sleeps until a later due time recompute its wait, since the new
    // timer may be earlier.
    TimerId addTimerLocked(TimeInterval due, TimeInterval interval, std::function<void()> task)
    {
        TimerId id = internal::newTimerId();
        Timer timer { { due, ++sequence }, interval, std::make_shared<std::function<void()>>(std::move(task)) };
        schedule.emplace(timer.key, id);
        timers.emplace(id, std::move(timer));
        wakeLocked();
        return id;
    }
};

namespace {

// Counts an entry only while depth is below MaxNesting; a refused guard converts to false and,
// having changed nothing, decrements nothing on destruction.
class DepthGuard {
public:
    explicit DepthGuard(int& depth)
        : m_depth(depth)
        , m_entered(depth < MaxNesting)
    {
        if (m_entered)
            ++m_depth;
    }
    ~DepthGuard()
    {
        if (m_entered)
            --m_depth;
    }
    explicit operator bool() const { return m_entered; }

private:
    int& m_depth;
    bool m_entered;
};

}

RunLoop& RunLoop::main()
{
    // Never destroyed: worker threads may still post to it while the process exits.
    static RunLoop* loop = [] {
        auto* created = new RunLoop;
        s_main.store(created);
        return created;
    }();
    return *loop;
}

RunLoop* RunLoop::existing()
{
    return s_main.load();
}

// Returns false before main() has been called, so asking never makes the calling thread the main
// thread.
bool RunLoop::isMainThreadNow()
{
    auto* loop = existing();
    return loop && loop->isMainThread();
}

RunLoop::RunLoop()
    : m_state(std::make_unique<State>())
{
    // The thread that constructs the loop, that is the first caller of main(), becomes its main
    // thread.
    m_state->mainThread = std::this_thread::get_id();
}

RunLoop::~RunLoop() = default;

bool RunLoop::isMainThread() const
{
    return std::this_thread::get_id() == m_state->mainThread;
}

void RunLoop::post(std::function<void()> task)
{
    if (!task)
        return;
    // The clock is read before locking; the task's key records the post time on the current clock.
    TimeInterval now = Clock::current()->now();
    std::lock_guard lock(m_state->mutex);
    m_state->tasks.push_back({ { now, ++m_state->sequence }, std::move(task) });
    m_state->wakeLocked();
}

TimerId RunLoop::postAfter(TimeInterval delay, std::function<void()> task)
{
    // The delay becomes an absolute time on the current clock's scale, and postAt() schedules it
    // from there.
    return postAt(Clock::current()->now() + internal::sanitizedDelay(delay), std::move(task));
}

TimerId RunLoop::postAt(TimeInterval due, std::function<void()> task)
{
    if (!task)
        return 0;
    std::lock_guard lock(m_state->mutex);
    // An interval of 0 marks the timer as one-shot.
    return m_state->addTimerLocked(due, 0, std::move(task));
}

TimerId RunLoop::scheduleRepeating(TimeInterval interval, std::function<void()> task)
{
    if (!task)
        return 0;
    // Written as a negated comparison so that NaN is raised to the floor as well; 0.0001 becomes
    // 0.001.
    if (!(interval >= MinRepeatInterval))
        interval = MinRepeatInterval;
    TimeInterval due = Clock::current()->now() + interval;
    std::lock_guard lock(m_state->mutex);
    return m_state->addTimerLocked(due, interval, std::move(task));
}

void RunLoop::cancel(TimerId id)
{
    // Declared before the lock guard so it is destroyed after the unlock: destroying the task's
    // captures may post or cancel, which locks the mutex again.
    std::shared_ptr<std::function<void()>> dropped; // destroyed outside the lock
    std::lock_guard lock(m_state->mutex);
    auto timer = m_state->timers.find(id);
    if (timer == m_state->timers.end())
        return;
    m_state->schedule.erase(timer->second.key);
    dropped = std::move(timer->second.run);
    m_state->timers.erase(timer);
}

bool RunLoop::runOne()
{
    TimeInterval now = Clock::current()->now();
    Next next;
    {
        std::lock_guard lock(m_state->mutex);
        next = m_state->takeNextLocked(now);
    }
    if (!next)
        return false;
    // Runs outside the lock, so the task may post, cancel or nest a loop on this same thread.
    next.run();
    return true;
}

std::optional<TimeInterval> RunLoop::nextTimerDue() const
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->schedule.empty())
        return std::nullopt;
    // The earliest due time, whether or not it has passed.
    return m_state->schedule.begin()->first.first;
}

void RunLoop::wake()
{
    std::lock_guard lock(m_state->mutex);
    m_state->wakeLocked();
}

std::size_t RunLoop::runUntilIdle()
{
    DepthGuard guard(m_state->depth);
    if (!guard)
        return 0;
    std::size_t count = 0;
    while (runOne())
        ++count;
    return count;
}

bool RunLoop::runUntil(const std::function<bool()>& condition, TimeInterval limit)
{
    // An empty condition never holds, so the loop runs until the time limit.
    auto holds = [&] { return condition && condition(); };
    DepthGuard guard(m_state->depth);
    if (!guard)
        return holds();

    TimeInterval deadline = Clock::current()->now() + internal::sanitizedDelay(limit);
    auto waitedForBackground = std::chrono::steady_clock::duration::zero();

    while (!holds()) {
        if (runOne())
            continue;

        std::unique_lock lock(m_state->mutex);
        // The counter is read before deciding to sleep; any post after this changes it, so the
        // wait predicate sees it and no wake-up is lost.
        std::uint64_t mark = m_state->wakeups;
        lock.unlock();

        auto clock = Clock::current();
        TimeInterval now = clock->now();
        if (now >= deadline)
            return holds();
        auto woken = [&] { return m_state->wakeups != mark || m_state->hasReadyLocked(clock->now()); };

        auto virtualClock = std::dynamic_pointer_cast<VirtualClock>(clock);
        // Real clock: sleep until the earliest timer or the deadline, whichever comes first.
        if (!virtualClock) {
            lock.lock();
            TimeInterval until = deadline;
            if (!m_state->schedule.empty())
                until = std::min(until, m_state->schedule.begin()->first.first);
            m_state->wakeup.wait_for(lock, internal::waitDuration(until - now), woken);
            continue;
        }

        // The count is read before the loop's own state, and the mark before both: a worker posts
        // its result before ending its work, so either the result is seen here or the end wakes us.
        bool backgroundPending = BackgroundWork::pending() > 0;
        lock.lock();
        if (m_state->hasReadyLocked(now))
            continue;
        if (!backgroundPending) {
            lock.unlock();
            // When stepTowards() moves time to the deadline, the next pass returns at the deadline
            // check; only an infinite deadline, which setNow() is never asked to reach, leaves now
            // below it.
            if (!virtualClock->stepTowards(deadline) && virtualClock->now() < deadline)
                return holds(); // nothing will ever be due and no limit to jump to
            continue;
        }
        // The cap counts every wait of this call together, not each one separately.
        if (waitedForBackground >= VirtualWaitCap)
            return holds();
        auto start = std::chrono::steady_clock::now();
        m_state->wakeup.wait_for(lock, VirtualWaitCap - waitedForBackground, woken);
        waitedForBackground += std::chrono::steady_clock::now() - start;
    }
    return true;
}

void RunLoop::run()
{
    DepthGuard guard(m_state->depth);
    if (!guard)
        return;
    while (true) {
        std::unique_lock lock(m_state->mutex);
        // Checked before running anything, so a quit() requested before run() ends it at once;
        // clearing it keeps a later run() from ending too.
        if (m_state->quitRequested) {
            m_state->quitRequested = false;
            return;
        }
        lock.unlock();

        if (runOne())
            continue;

        lock.lock();
        std::uint64_t mark = m_state->wakeups;
        auto clock = Clock::current();
        TimeInterval now = clock->now();
        auto woken = [&] {
            return m_state->wakeups != mark || m_state->quitRequested || m_state->hasReadyLocked(clock->now());
        };
        // Rechecks under the lock before sleeping, since a post or timer may have arrived after
        // runOne() found nothing.
        if (woken())
            continue;
        // Virtual time only moves through the clock's advance(), which wakes the loop when called
        // off the main thread, so there is no due time worth a timed wait.
        if (clock->isVirtual() || m_state->schedule.empty())
            m_state->wakeup.wait(lock, woken);
        else
            m_state->wakeup.wait_for(lock, internal::waitDuration(m_state->schedule.begin()->first.first - now), woken);
    }
}

void RunLoop::quit()
{
    std::lock_guard lock(m_state->mutex);
    m_state->quitRequested = true;
    m_state->wakeLocked();
}

void RunLoop::resetForTesting()
{
    // Destroying a dropped task may post again (a captured object's destructor); a few rounds
    // clear that too.
    for (int round = 0; round < 8; ++round) {
        // Swapped out under the lock and destroyed at the end of each round, outside it, so
        // destructors that post again can take the lock.
        std::deque<Task> tasks;
        std::unordered_map<TimerId, Timer> timers;
        {
            std::lock_guard lock(m_state->mutex);
            tasks.swap(m_state->tasks);
            timers.swap(m_state->timers);
            m_state->schedule.clear();
            m_state->quitRequested = false;
        }
        // Stops as soon as a round finds nothing; after eight rounds anything posted meanwhile is
        // left in place.
        if (tasks.empty() && timers.empty())
            return;
    }
}

}
