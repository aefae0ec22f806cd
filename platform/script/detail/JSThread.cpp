/*
 * Runs a GLib main loop on its own thread with a private GMainContext, and accepts tasks from any
 * thread. post appends to a locked deque. When no drain is pending, it attaches one idle source
 * that runs the queued tasks in order until the deque is empty. Each task holds a BackgroundWork
 * token from the moment it is queued until it has run. stop queues a final task that runs the
 * caller's function and quits the loop, then joins the thread, or detaches it when called from
 * that thread.
 */
#include "platform/script/detail/JSThread.h"

#include "platform/dispatch/BackgroundWork.h"

#include <glib.h>

#include <deque>
#include <mutex>
#include <thread>

namespace script::detail {

struct JSThread::State {
    GMainContext* context { nullptr };
    GMainLoop* loop { nullptr };
    std::thread thread;
    std::thread::id threadId;
    std::mutex lock;
    std::deque<std::pair<std::function<void()>, dispatch::BackgroundWork::Token>> tasks;
    // True from the moment an idle source is attached until a drain finds the deque empty, so at
    // most one source is pending at a time.
    bool drainScheduled { false };
    bool stopped { false };

    ~State()
    {
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    void drain()
    {
        for (;;) {
            std::pair<std::function<void()>, dispatch::BackgroundWork::Token> next;
            {
                std::lock_guard guard(lock);
                if (tasks.empty()) {
                    // The flag is cleared under the same lock as the emptiness check. An enqueue
                    // that comes just after therefore sees false and attaches a fresh source, so
                    // no task is left stranded.
                    drainScheduled = false;
                    return;
                }
                next = std::move(tasks.front());
                tasks.pop_front();
            }
            // The task runs outside the lock, so it may post further tasks. Those are picked up by
            // this same drain loop.
            next.first();
            // The token is released only after the task has finished, so the hold covers the
            // task's whole run.
            next.second.release();
        }
    }

    void enqueue(std::function<void()> task)
    {
        bool schedule = false;
        {
            std::lock_guard guard(lock);
            tasks.emplace_back(std::move(task), dispatch::BackgroundWork::hold());
            if (!drainScheduled) {
                drainScheduled = true;
                schedule = true;
            }
        }
        if (!schedule)
            return;
        GSource* source = g_idle_source_new();
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        g_source_set_callback(source, [](gpointer data) -> gboolean {
            static_cast<State*>(data)->drain();
            // The source fires once and is removed. The next batch gets a new source from enqueue.
            return G_SOURCE_REMOVE;
        }, this, nullptr);
        g_source_attach(source, context);
        g_source_unref(source);
    }
};

JSThread::JSThread()
    : m_state(std::make_shared<State>())
{
    m_state->context = g_main_context_new();
    m_state->loop = g_main_loop_new(m_state->context, FALSE);
    // Tasks posted before the thread runs wait in its context, so nothing here waits for it.
    m_state->thread = std::thread([state = m_state] {
        // Making the context the thread default means sources attached to it run on this thread's
        // loop.
        g_main_context_push_thread_default(state->context);
        g_main_loop_run(state->loop);
        g_main_context_pop_thread_default(state->context);
    });
    // isCurrent compares against this id.
    m_state->threadId = m_state->thread.get_id();
}

JSThread::~JSThread()
{
    // When the thread is no longer joinable, because stop already ran, this does nothing.
    stop({});
}

void JSThread::post(std::function<void()> task)
{
    if (!task)
        return;
    {
        std::lock_guard guard(m_state->lock);
        if (m_state->stopped)
            return;
    }
    m_state->enqueue(std::move(task));
}

bool JSThread::isCurrent() const
{
    return std::this_thread::get_id() == m_state->threadId;
}

void JSThread::stop(std::function<void()> last)
{
    if (!m_state->thread.joinable())
        return;
    // This enqueues directly, bypassing post's stopped check, and before stopped is set, so the
    // quit task is always queued. Tasks queued earlier run before it, while posts made afterwards
    // are dropped. The raw State pointer stays valid because the thread's lambda holds a
    // shared_ptr to it.
    m_state->enqueue([state = m_state.get(), last = std::move(last)] {
        if (last)
            last();
        g_main_loop_quit(state->loop);
    });
    {
        std::lock_guard guard(m_state->lock);
        m_state->stopped = true;
    }
    // Joining from the loop's own thread would wait on itself, so the thread is detached there
    // instead.
    if (isCurrent())
        m_state->thread.detach();
    else
        m_state->thread.join();
}

}
