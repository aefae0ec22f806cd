#pragma once

#include "platform/rx/Signal.h"
#include "platform/rx/detail/SubjectCore.h"

namespace rx {

// A hot Signal that the owner sends to by hand. Subscribers receive what is sent after they
// subscribed; after the end, new subscribers receive only the end. Sends are serialised and
// may come from any thread.
template<class T>
class Subject {
public:
    static std::shared_ptr<Subject> create() { return std::shared_ptr<Subject>(new Subject(detail::SubjectCore::create(0))); }

    void sendNext(const T& value) const { m_core->sendNext(std::any(value)); }
    void sendError(const fnd::Error& error) const { m_core->sendError(error); }
    void sendCompleted() const { m_core->sendCompleted(); }

    Signal<T> signal() const { return Signal<T>(m_core->signal()); }
    // Feeds every event of the Signal into this subject.
    std::shared_ptr<Disposable> sendAll(const Signal<T>& signal) const { return signal.erased().subscribe(m_core->asObserver()); }

protected:
    explicit Subject(std::shared_ptr<detail::SubjectCore> core) : m_core(std::move(core)) { }
    std::shared_ptr<detail::SubjectCore> m_core;
};

}
