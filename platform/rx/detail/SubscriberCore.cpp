#include "platform/rx/detail/AnySignal.h"

namespace rx::detail {

std::shared_ptr<SubscriberCore> SubscriberCore::create(Observer observer)
{
    auto core = std::shared_ptr<SubscriberCore>(new SubscriberCore());
    core->m_observer = std::make_shared<const Observer>(std::move(observer));
    core->m_disposable = CompositeDisposable::create();
    std::weak_ptr<SubscriberCore> weak = core;
    core->m_disposable->add(Disposable::create([weak] {
        if (auto self = weak.lock())
            self->releaseObserver();
    }));
    return core;
}

void SubscriberCore::releaseObserver()
{
    m_stopped = true;
    std::shared_ptr<const Observer> released;
    std::lock_guard lock(m_sendLock);
    released = std::move(m_observer);
    m_observer.reset();
}

void SubscriberCore::sendNext(const std::any& value)
{
    if (m_stopped)
        return;
    std::lock_guard lock(m_sendLock);
    if (m_stopped)
        return;
    auto observer = m_observer;
    if (observer && observer->next)
        observer->next(value);
}

std::shared_ptr<const Observer> SubscriberCore::takeObserverForEnd()
{
    std::lock_guard lock(m_sendLock);
    if (m_stopped.exchange(true))
        return nullptr;
    return std::exchange(m_observer, nullptr);
}

void SubscriberCore::sendError(const fnd::Error& error)
{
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

Observer forwardTo(const SubscriberPtr& s)
{
    return Observer {
        [s](const std::any& v) { s->sendNext(v); },
        [s](const fnd::Error& e) { s->sendError(e); },
        [s] { s->sendCompleted(); },
    };
}

}
