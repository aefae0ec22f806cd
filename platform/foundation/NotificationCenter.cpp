#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace fnd {

namespace {

struct Observer {
    ObserverToken token { 0 };
    std::string name; // empty: every name
    Value object;     // absent: every sender
    bool hasOwner { false };
    std::weak_ptr<const void> owner;
    std::function<void(const Notification&)> block;
    std::atomic<bool> removed { false };

    bool matches(const Notification& n) const
    {
        if (!name.empty() && name != n.name)
            return false;
        return object.isNull() || object == n.object;
    }
};

}

struct NotificationCenter::State {
    std::mutex mutex;
    ObserverToken nextToken { 1 };
    // By token, which is also the order of adding: adding and removing cost a lookup, not a pass
    // over every observer.
    std::map<ObserverToken, std::shared_ptr<Observer>> observers;
    // Owner-tied observers added since the last sweep for released owners, and how many more
    // make the next sweep worth its pass (at least as many as there were observers after it).
    std::size_t ownedSinceSweep { 0 };
    std::size_t sweepAfter { 64 };

    ObserverToken add(std::shared_ptr<Observer> o)
    {
        std::lock_guard lock(mutex);
        if (o->hasOwner && ++ownedSinceSweep >= sweepAfter)
            sweep();
        o->token = nextToken++;
        observers.emplace(o->token, o);
        return o->token;
    }

    // Forgets observers whose owner is gone. Caller holds the lock.
    void sweep()
    {
        std::erase_if(observers, [](const auto& entry) {
            auto& o = entry.second;
            return o->removed.load() || (o->hasOwner && o->owner.expired());
        });
        ownedSinceSweep = 0;
        sweepAfter = std::max<std::size_t>(64, observers.size());
    }
};

NotificationCenter::NotificationCenter()
    : m_state(std::make_unique<State>())
{
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Never destroyed: observers registered by other statics may outlive the end of main().
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

void NotificationCenter::postNotificationName(std::string_view name, Value object, Value userInfo)
{
    postNotification(Notification { std::string(name), std::move(object), std::move(userInfo) });
}

void NotificationCenter::postNotification(const Notification& notification)
{
    // Deliver to a snapshot taken without holding the lock while blocks run, so that a block may
    // add or remove observers (itself included) or post again. An observer removed meanwhile is
    // skipped; one added meanwhile first hears the next post.
    std::vector<std::shared_ptr<Observer>> snapshot;
    {
        std::lock_guard lock(m_state->mutex);
        for (auto it = m_state->observers.begin(); it != m_state->observers.end();) {
            auto& o = it->second;
            if (o->removed.load() || (o->hasOwner && o->owner.expired())) {
                it = m_state->observers.erase(it);
                continue;
            }
            if (o->matches(notification))
                snapshot.push_back(o);
            ++it;
        }
    }
    for (auto& o : snapshot) {
        if (o->removed.load())
            continue;
        std::shared_ptr<const void> keepOwner;
        if (o->hasOwner) {
            keepOwner = o->owner.lock();
            if (!keepOwner) {
                o->removed = true;
                continue;
            }
        }
        if (o->block)
            o->block(notification);
    }
}

ObserverToken NotificationCenter::addObserverForName(std::string name, Value object,
    std::function<void(const Notification&)> block)
{
    auto o = std::make_shared<Observer>();
    o->name = std::move(name);
    o->object = std::move(object);
    o->block = std::move(block);
    return m_state->add(std::move(o));
}

ObserverToken NotificationCenter::addObserverForName(std::string name, Value object, std::weak_ptr<const void> owner,
    std::function<void(const Notification&)> block)
{
    auto o = std::make_shared<Observer>();
    o->name = std::move(name);
    o->object = std::move(object);
    o->hasOwner = true;
    o->owner = std::move(owner);
    o->block = std::move(block);
    return m_state->add(std::move(o));
}

void NotificationCenter::removeObserver(ObserverToken token)
{
    std::lock_guard lock(m_state->mutex);
    auto it = m_state->observers.find(token);
    if (it == m_state->observers.end())
        return;
    it->second->removed = true;
    m_state->observers.erase(it);
}

}
