#include "platform/rx/NotificationSignal.h"

namespace rx {

Signal<fnd::Notification> notificationSignal(std::string name, fnd::Value object, fnd::NotificationCenter& center)
{
    // The centre is held by raw pointer, so it must outlive every subscription; each one registers
    // its own observer and removes it by token.
    auto* centre = &center;
    return Signal<fnd::Notification>::create([name, object, centre](Subscriber<fnd::Notification> s) {
        auto token = centre->addObserverForName(name, object, [s](const fnd::Notification& n) { s.sendNext(n); });
        return Disposable::create([centre, token] { centre->removeObserver(token); });
    });
}

}
