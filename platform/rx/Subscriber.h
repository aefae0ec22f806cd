#pragma once

#include "platform/rx/detail/AnySignal.h"

namespace rx {

// What the work of Signal::create sends to. Copyable; sending after the end or after the
// subscription was disposed does nothing.
template<class T>
class Subscriber {
public:
    explicit Subscriber(detail::SubscriberPtr core) : m_core(std::move(core)) { }

    void sendNext(const T& value) const { m_core->sendNext(std::any(value)); }
    void sendError(const fnd::Error& error) const { m_core->sendError(error); }
    void sendCompleted() const { m_core->sendCompleted(); }

    // True once the subscription has ended or was disposed: long work may stop early.
    bool isDisposed() const { return m_core->isStopped(); }
    // Disposed when the subscription ends or is disposed.
    void addDisposable(std::shared_ptr<Disposable> d) const { m_core->addDisposable(std::move(d)); }

    const detail::SubscriberPtr& core() const { return m_core; }

private:
    detail::SubscriberPtr m_core;
};

}
