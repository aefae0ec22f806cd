/*
 * Runs tasks on pools of worker threads, either at once or at a due time, and keeps
 * BackgroundWork's count of queued work. Each Queue owns a State holding a mutex-guarded ready
 * deque, a map of delayed tasks ordered by due time and then posting sequence, and an index from
 * timer id to key for cancel. Workers take ready tasks first, then move due delayed tasks to
 * ready, sleeping until the next due time on the real clock or until releaseDue() under a virtual
 * one. The two global queues register in s_queues so that the static nextDelayedDue, releaseDue
 * and resetForTesting can reach them. A task counts as pending from when it is ready until it has
 * run or been dropped.
 */
#include "platform/dispatch/Queue.h"

#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/Internal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace dispatch {

namespace {

// The longest resetForTesting waits for each queue's running tasks to finish.
constexpr auto ResetWaitCap = std::chrono::seconds(10);
// The highest nice value: the lowest scheduling priority.
constexpr int LowestPriority = 19;

// id is 0 for post() tasks. A delayed task keeps its timer id after release to ready, so cancel
// can still find it there.
struct Item {
    TimerId id = 0;
    std::function<void()> run;
};

using Key = std::pair<TimeInterval, std::uint64_t>;

// Slot 0 holds the normal queue and slot 1 the background one; global() fills them and ~Queue
// clears its own.
std::array<std::atomic<Queue*>, 2> s_queues {};

// Lowers the calling thread's scheduling priority by `steps` below the process's current value
// (a process started niced keeps its workers below its other threads), up to the lowest one.
void lowerPriority(int steps)
{
    // On Linux, PRIO_PROCESS with a thread id reads and sets that single thread's nice value.
    auto thread = static_cast<id_t>(syscall(SYS_gettid));
    // getpriority may legitimately return -1, so errno is cleared first and checked afterwards to
    // tell a failure apart.
    errno = 0;
    int current = getpriority(PRIO_PROCESS, thread);
    if (current == -1 && errno != 0) {
        std::fprintf(stderr, "dispatch: cannot read a background worker's priority: %s\n", std::strerror(errno));
        return;
    }
    // With current 5 and 10 steps the result is 15; from 15 it caps at 19; at 19 nothing is
    // called.
    int lowered = std::min(current + steps, LowestPriority);
    if (lowered == current)
        return;
    if (setpriority(PRIO_PROCESS, thread, lowered) != 0)
        std::fprintf(stderr, "dispatch: cannot lower a background worker's priority to %d: %s\n", lowered, std::strerror(errno));
}

class GlobalQueue final : public Queue {
public:
    GlobalQueue() = default;
};

}

struct Queue::State {
    std::mutex mutex;
    std::condition_variable workAvailable;
    std::condition_variable idle;
    std::deque<Item> ready;
    std::map<Key, Item> delayed;
    std::unordered_map<TimerId, Key> delayedKeys;
    // The sequence breaks ties, so tasks due at the same time run in posting order and keys stay
    // unique.
    std::uint64_t sequence = 0;
    // Counts tasks being run outside the lock; resetForTesting waits on it.
    std::size_t running = 0;
    bool stopping = false;
    std::vector<std::thread> workers;

    // Moves the delayed tasks that are due to the ready list, earliest first.
    bool releaseDueLocked(TimeInterval now)
    {
        bool released = false;
        // With due times 1, 2 and 5 and now at 3, the first two move, in that order.
        while (!delayed.empty() && delayed.begin()->first.first <= now) {
            auto entry = delayed.extract(delayed.begin());
            delayedKeys.erase(entry.mapped().id);
            // A delayed task starts counting as pending only here, when it becomes ready.
            BackgroundWork::begin();
            ready.push_back(std::move(entry.mapped()));
            released = true;
        }
        return released;
    }

    void work(int niceness)
    {
        if (niceness > 0)
            lowerPriority(niceness);

        std::unique_lock lock(mutex);
        while (!stopping) {
            if (!ready.empty()) {
                Item item = std::move(ready.front());
                ready.pop_front();
                ++running;
                // The lock is released while the task runs, so others can post, cancel and take
                // tasks meanwhile.
                lock.unlock();
                item.run();
                // The task and its captures are destroyed before the count drops.
                item.run = nullptr;
                BackgroundWork::end();
                lock.lock();
                --running;
                // Wakes resetForTesting, which waits for running to reach zero.
                idle.notify_all();
                continue;
            }
            // The clock is read on every pass, so Clock::setCurrent takes effect on the next loop.
            auto clock = Clock::current();
            if (!delayed.empty()) {
                TimeInterval now = clock->now();
                if (releaseDueLocked(now))
                    continue;
                // A virtual clock releases due tasks itself when it moves.
                if (!clock->isVirtual()) {
                    // waitDuration caps the sleep at an hour, and postAt notifies a worker, so an
                    // earlier new due time shortens the wait.
                    workAvailable.wait_for(lock, internal::waitDuration(delayed.begin()->first.first - now));
                    continue;
                }
            }
            // With nothing delayed, or under a virtual clock, the worker sleeps until post,
            // postAt, releaseDue or the destructor wakes it.
            workAvailable.wait(lock);
        }
    }

    // Takes out every task that has not started; the ready ones stop counting as pending work.
    void dropPending(std::deque<Item>& readyOut, std::map<Key, Item>& delayedOut)
    {
        std::lock_guard lock(mutex);
        // Everything is swapped out under the lock; the tasks' destructors run later in the
        // caller, outside it.
        readyOut.swap(ready);
        delayedOut.swap(delayed);
        delayedKeys.clear();
    }
};

namespace {

// Ends one count for each dropped ready task; dropped delayed tasks never began counting.
void endDropped(std::deque<Item>& dropped)
{
    for (auto& item : dropped) {
        item.run = nullptr;
        BackgroundWork::end();
    }
}

}

Queue::Queue()
    : m_state(std::make_unique<State>())
{
}

Queue::~Queue()
{
    // Unregisters first, so the static functions stop finding this queue while it is torn down.
    for (auto& queue : s_queues) {
        Queue* self = this;
        queue.compare_exchange_strong(self, nullptr);
    }
    std::deque<Item> ready;
    std::map<Key, Item> delayed;
    {
        std::lock_guard lock(m_state->mutex);
        // Workers finish the task they are running and then exit; the tasks still queued are
        // dropped after the join without running.
        m_state->stopping = true;
        m_state->workAvailable.notify_all();
    }
    for (auto& worker : m_state->workers)
        worker.join();
    m_state->dropPending(ready, delayed);
    endDropped(ready);
}

void Queue::start(int threads, int niceness)
{
    // Each worker holds a raw State pointer; the destructor joins the workers before m_state is
    // freed.
    for (int i = 0; i < threads; ++i)
        m_state->workers.emplace_back([state = m_state.get(), niceness] { state->work(niceness); });
}

Queue& Queue::global(Priority priority)
{
    // Destroyed at exit, after their workers have finished the task they are running.
    if (priority == Priority::Background) {
        // Function-local statics start once, with thread-safe initialisation: two background
        // workers at niceness 10, and four normal workers at niceness 0.
        static GlobalQueue background;
        static bool started = [] {
            background.start(2, 10);
            s_queues[1].store(&background);
            return true;
        }();
        (void)started;
        return background;
    }
    static GlobalQueue normal;
    static bool started = [] {
        normal.start(4, 0);
        s_queues[0].store(&normal);
        return true;
    }();
    (void)started;
    return normal;
}

void Queue::post(std::function<void()> task)
{
    // An empty task is ignored, and once stopping has begun a task is dropped without being
    // counted.
    if (!task)
        return;
    std::lock_guard lock(m_state->mutex);
    if (m_state->stopping)
        return;
    BackgroundWork::begin();
    m_state->ready.push_back({ 0, std::move(task) });
    m_state->workAvailable.notify_one();
}

TimerId Queue::postAfter(TimeInterval delay, std::function<void()> task)
{
    // With now at 100, a delay of -3 is due at 100 and a delay of 2 at 102.
    return postAt(Clock::current()->now() + internal::sanitizedDelay(delay), std::move(task));
}

TimerId Queue::postAt(TimeInterval due, std::function<void()> task)
{
    // Returning 0 means nothing was scheduled, and cancel(0) does nothing.
    if (!task)
        return 0;
    std::lock_guard lock(m_state->mutex);
    if (m_state->stopping)
        return 0;
    TimerId id = internal::newTimerId();
    Key key { due, ++m_state->sequence };
    m_state->delayed.emplace(key, Item { id, std::move(task) });
    m_state->delayedKeys.emplace(id, key);
    // A worker waiting on the real clock recomputes its wake-up time.
    m_state->workAvailable.notify_one();
    return id;
}

void Queue::cancel(TimerId id)
{
    if (id == 0)
        return;
    std::function<void()> dropped; // destroyed outside the lock
    bool wasReady = false;
    {
        std::lock_guard lock(m_state->mutex);
        // A delayed task is looked up first; otherwise the ready list is searched, since a
        // released task keeps its id. A task a worker has already taken is not found and still
        // runs.
        if (auto key = m_state->delayedKeys.find(id); key != m_state->delayedKeys.end()) {
            dropped = std::move(m_state->delayed.at(key->second).run);
            m_state->delayed.erase(key->second);
            m_state->delayedKeys.erase(key);
        } else {
            auto item = std::find_if(m_state->ready.begin(), m_state->ready.end(), [id](const Item& i) { return i.id == id; });
            if (item == m_state->ready.end())
                return;
            dropped = std::move(item->run);
            m_state->ready.erase(item);
            wasReady = true;
        }
    }
    dropped = nullptr;
    // Only a ready task had been counted; a delayed one never began.
    if (wasReady)
        BackgroundWork::end();
}

std::optional<TimeInterval> Queue::nextDelayedDue()
{
    std::optional<TimeInterval> earliest;
    for (auto& slot : s_queues) {
        Queue* queue = slot.load();
        if (!queue)
            continue;
        std::lock_guard lock(queue->m_state->mutex);
        if (!queue->m_state->delayed.empty()) {
            // The map's first key holds the earliest due time of that queue.
            TimeInterval due = queue->m_state->delayed.begin()->first.first;
            earliest = earliest ? std::min(*earliest, due) : due;
        }
    }
    return earliest;
}

void Queue::releaseDue()
{
    // A single now is used for every queue, so each releases against the same instant.
    TimeInterval now = Clock::current()->now();
    for (auto& slot : s_queues) {
        Queue* queue = slot.load();
        if (!queue)
            continue;
        std::lock_guard lock(queue->m_state->mutex);
        if (queue->m_state->releaseDueLocked(now))
            queue->m_state->workAvailable.notify_all();
    }
}

void Queue::resetForTesting()
{
    for (auto& slot : s_queues) {
        Queue* queue = slot.load();
        if (!queue)
            continue;
        std::deque<Item> ready;
        std::map<Key, Item> delayed;
        queue->m_state->dropPending(ready, delayed);
        // Only the ready tasks end their counts; the delayed ones are destroyed on the next line
        // without one.
        endDropped(ready);
        delayed.clear();
        std::unique_lock lock(queue->m_state->mutex);
        // Tasks posted while waiting are not dropped, and the wait gives up after ResetWaitCap.
        queue->m_state->idle.wait_for(lock, ResetWaitCap, [&] { return queue->m_state->running == 0; });
    }
}

}
