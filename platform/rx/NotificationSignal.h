#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/rx/Signal.h"

namespace rx {

// Sends every notification of that name (from that object; absent: from any sender) posted on the
// centre while subscribed, on the posting thread. Never completes; disposing removes the observer.
Signal<fnd::Notification> notificationSignal(std::string name, fnd::Value object = {},
    fnd::NotificationCenter& center = fnd::NotificationCenter::defaultCenter());

}
