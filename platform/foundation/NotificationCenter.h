#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace fnd {

struct Notification {
    std::string name;
    Value object;   // the sender: a string, an object reference, or absent
    Value userInfo; // a dictionary, or absent
};

using ObserverToken = std::uint64_t;

// Name-based broadcast inside the process. Observers run synchronously on the posting thread,
// in the order they were added; an observer may add or remove observers while it runs.
class NotificationCenter {
public:
    static NotificationCenter& defaultCenter();

    void postNotificationName(std::string_view name, Value object = {}, Value userInfo = {});
    void postNotification(const Notification&);

    // An empty name observes every name. An absent object matches every sender; otherwise only a sender equal to it (objects by identity).
    ObserverToken addObserverForName(std::string name, Value object, std::function<void(const Notification&)> block);
    // The same, removed by itself once the owner is released.
    ObserverToken addObserverForName(std::string name, Value object, std::weak_ptr<const void> owner,
        std::function<void(const Notification&)> block);
    void removeObserver(ObserverToken);

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}
