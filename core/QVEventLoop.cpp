/*
 * Runs a stored callback once on the main-thread scheduler after a delay. The pending run is
 * tracked by a disposable that cancel(), the destructor and fire() clear. The scheduled block
 * holds only a weak reference, so a loop that has been released never fires.
 */
#include "core/QVEventLoop.h"

std::shared_ptr<QVEventLoop> QVEventLoop::initWithEvent(std::function<void()> event, dispatch::TimeInterval loopInterval)
{
    auto loop = std::shared_ptr<QVEventLoop>(new QVEventLoop);
    loop->m_eventHandle = std::move(event);
    loop->m_timeInterVal = loopInterval;
    loop->m_scheduler = rx::Scheduler::mainThreadScheduler();
    return loop;
}

QVEventLoop::~QVEventLoop()
{
    if (m_schedulerDisposable)
        m_schedulerDisposable->dispose();
}

void QVEventLoop::start()
{
    cancel();
    std::weak_ptr<QVEventLoop> weak = weak_from_this();
    m_schedulerDisposable = m_scheduler->after(m_timeInterVal, [weak] {
        if (auto self = weak.lock())
            self->fire();
    });
}

void QVEventLoop::cancel()
{
    if (auto pending = std::move(m_schedulerDisposable))
        pending->dispose();
    m_schedulerDisposable.reset();
}

void QVEventLoop::fire()
{
    // Cleared before the event runs, so a start() called from inside the event arms a fresh run
    // that is not wiped out afterwards.
    m_schedulerDisposable.reset();
    // A copy: the event may replace the handle, restart the loop or release it.
    auto self = shared_from_this();
    if (auto event = m_eventHandle)
        event();
}
