#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Scheduler.h"

#include <functional>
#include <memory>

// A restartable one-shot delay on the main thread, used to debounce: start() (re)arms it, and
// the event runs once, timeInterVal seconds after the last start(). cancel() disarms it; a loop
// that is released runs nothing. Main thread only.
class QVEventLoop : public std::enable_shared_from_this<QVEventLoop> {
public:
    // Keeps the event and the delay; the scheduler is the main-thread scheduler.
    static std::shared_ptr<QVEventLoop> initWithEvent(std::function<void()> event, dispatch::TimeInterval loopInterval);

    // Cancels a pending run, then schedules one run of the event after timeInterVal seconds.
    void start();
    // Cancels a pending run, if any; a later start() works again.
    void cancel();

    const std::function<void()>& eventHandle() const { return m_eventHandle; }
    void setEventHandle(std::function<void()> event) { m_eventHandle = std::move(event); }
    dispatch::TimeInterval timeInterVal() const { return m_timeInterVal; }
    void setTimeInterVal(dispatch::TimeInterval interval) { m_timeInterVal = interval; }
    const std::shared_ptr<rx::Scheduler>& scheduler() const { return m_scheduler; }
    // The handle of the pending run; null while idle.
    const std::shared_ptr<rx::Disposable>& schedulerDisposable() const { return m_schedulerDisposable; }

    ~QVEventLoop();
    QVEventLoop(const QVEventLoop&) = delete;
    QVEventLoop& operator=(const QVEventLoop&) = delete;

private:
    QVEventLoop() = default;
    void fire();

    std::function<void()> m_eventHandle;
    dispatch::TimeInterval m_timeInterVal { 0 };
    std::shared_ptr<rx::Scheduler> m_scheduler;
    std::shared_ptr<rx::Disposable> m_schedulerDisposable;
};
