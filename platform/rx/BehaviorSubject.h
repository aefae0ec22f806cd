#pragma once

#include "platform/rx/Subject.h"

namespace rx {

// A Subject with a current value: each new subscriber receives the current value first.
template<class T>
class BehaviorSubject : public Subject<T> {
public:
    static std::shared_ptr<BehaviorSubject> create(T initial)
    {
        auto subject = std::shared_ptr<BehaviorSubject>(new BehaviorSubject(detail::SubjectCore::create(1)));
        subject->sendNext(initial);
        return subject;
    }

    T value() const { return detail::unwrap<T>(*this->m_core->latest()); }

protected:
    using Subject<T>::Subject;
};

}
