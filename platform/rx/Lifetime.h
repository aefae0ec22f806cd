#pragma once

#include "platform/rx/Unit.h"
#include "platform/rx/detail/AnySignal.h"

namespace rx {

template<class T>
class Signal;

// A token that an object owns as a member: when the object (and so the token) is destroyed,
// ended() sends one Unit and completes. Subscribing after that sends at once.
// Use it with Signal::takeUntil to end observations with their owner.
class Lifetime {
public:
    Lifetime();
    ~Lifetime();
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    Signal<Unit> ended() const;
    detail::AnySignal endedSignal() const;

private:
    std::shared_ptr<class LifetimeState> m_state;
};

}
