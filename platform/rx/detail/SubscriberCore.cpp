/*
 * Wraps an observer so that it receives at most one end event, and can be cut off by disposal.
 * Disposing the composite disposable, whether from outside or from an end event, detaches the
 * observer. When an end arrives, the observer is taken once under the send lock, the disposable is
 * disposed, and only then is the observer's error or completion handler called. While a delivery
 * is running, a detached observer is kept in m_retired, so it outlives the callback in progress.
 */
#include "platform/rx/detail/AnySignal.h"

namespace rx::detail {

std::shared_ptr<SubscriberCore> SubscriberCore::create(Observer observer)
{
    auto core = std::shared_ptr<SubscriberCore>(new SubscriberCore());
    core->m_observer = std::make_shared<const Observer>(std::move(observer));
    core->m_disposable = CompositeDisposable::create();
    // Weak, so the subscriber and its own disposable do not keep each other alive.
    std::weak_ptr<SubscriberCore> weak = core;
    core->m_disposable->add(Disposable::create([weak] {
        if (auto self = weak.lock())
            self->releaseObserver();
    }));
    return core;
}

std::shared_ptr<const Observer> SubscriberCore::detachObserverLocked()
{
    auto observer = std::exchange(m_observer, nullptr);
    if (m_delivering > 0 && observer)
        m_retired = observer;
    return observer;
}

void SubscriberCore::releaseObserver()
{
    m_stopped = true;
    // Declared before the lock guard, so the observer is destroyed after the send lock is
    // released.
    std::shared_ptr<const Observer> released; // destroyed after the lock is let go
    std::lock_guard lock(m_sendLock);
    released = detachObserverLocked();
}

void SubscriberCore::dropRetired()
{
    // Under the lock, as the last delivery that ran the observer returns.
    auto retired = std::move(m_retired);
    m_retired.reset();
}

std::shared_ptr<const Observer> SubscriberCore::takeObserverForEnd()
{
    std::lock_guard lock(m_sendLock);
    // Whichever end event arrives first wins; any later one, or one arriving after disposal, gets
    // null and is dropped.
    if (m_stopped.exchange(true))
        return nullptr;
    return detachObserverLocked();
}

void SubscriberCore::sendError(const fnd::Error& error)
{
    // Keeps this subscriber alive through dispose(), which may release the last outside reference
    // to it.
    auto self = shared_from_this();
    auto observer = takeObserverForEnd();
    if (!observer)
        return;
    m_disposable->dispose();
    if (observer->error)
        observer->error(error);
}

void SubscriberCore::sendCompleted()
{
    auto self = shared_from_this();
    auto observer = takeObserverForEnd();
    if (!observer)
        return;
    m_disposable->dispose();
    if (observer->completed)
        observer->completed();
}

// The returned observer holds the subscriber strongly, and forwards each event to it.
Observer forwardTo(const SubscriberPtr& s)
{
    return Observer {
        [s](const std::any& v) { s->sendNext(v); },
        [s](const fnd::Error& e) { s->sendError(e); },
        [s] { s->sendCompleted(); },
    };
}

}
