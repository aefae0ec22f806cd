/*
 * Keeps one process-wide count of running requests and tells every registered listener the new
 * count after each change; listeners are stored under increasing ids, so removing one needs only
 * its id.
 */
#include "platform/net/NetworkActivity.h"

#include <vector>

namespace net {

NetworkActivity& NetworkActivity::shared()
{
    static NetworkActivity activity;
    return activity;
}

NetworkActivity::ListenerId NetworkActivity::addListener(std::function<void(int)> listener)
{
    auto id = m_nextId++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void NetworkActivity::removeListener(ListenerId id)
{
    m_listeners.erase(id);
}

void NetworkActivity::incrementRunningRequestCount()
{
    ++m_count;
    notify();
}

void NetworkActivity::decrementRunningRequestCount()
{
    // A decrement at zero is ignored and notifies nobody, so the count never goes below zero.
    if (m_count == 0)
        return;
    --m_count;
    notify();
}

void NetworkActivity::notify()
{
    // A listener may add or remove listeners while being told.
    std::vector<std::function<void(int)>> listeners;
    for (auto& [id, listener] : m_listeners)
        listeners.push_back(listener);
    int count = m_count;
    for (auto& listener : listeners)
        listener(count);
}

}
