#pragma once

#include "platform/rx/Subject.h"

namespace rx {

// A Subject that replays its last `capacity` values (and its end) to each new subscriber first.
template<class T>
class ReplaySubject : public Subject<T> {
public:
    static constexpr std::size_t Unlimited = detail::SubjectCapacityUnlimited;
    static std::shared_ptr<ReplaySubject> create(std::size_t capacity = Unlimited)
    {
        return std::shared_ptr<ReplaySubject>(new ReplaySubject(detail::SubjectCore::create(capacity == 0 ? 1 : capacity)));
    }

protected:
    using Subject<T>::Subject;
};

}
