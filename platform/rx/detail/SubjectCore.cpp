/*
 * Implements a broadcasting subject. Each send and each new subscription runs under the recursive
 * send lock, so a subscriber's replay never interleaves with a live send. Buffer, end state and
 * subscriber list change only under the state lock. That lock is let go before any subscriber is
 * called, so a subscriber may dispose its subscription from inside a callback. The first end
 * (error or completion) is final: it is remembered, replayed to later subscribers, and any later
 * send is ignored. Disposables hold the subject weakly and remove one subscriber by its id.
 */
#include "platform/rx/detail/SubjectCore.h"

#include <algorithm>

namespace rx::detail {

std::shared_ptr<SubjectCore> SubjectCore::create(std::size_t capacity)
{
    return std::shared_ptr<SubjectCore>(new SubjectCore(capacity));
}

std::vector<SubscriberPtr> SubjectCore::live() const
{
    std::vector<SubscriberPtr> result;
    result.reserve(m_subscribers.size());
    for (auto& entry : m_subscribers)
        result.push_back(entry.second);
    return result;
}

void SubjectCore::sendNext(const std::any& value)
{
    // Held across delivery so that values reach subscribers in send order. Being recursive, it
    // lets a subscriber send on this same subject from its callback on the same thread.
    std::lock_guard send(m_sendLock);
    std::vector<SubscriberPtr> targets;
    {
        std::lock_guard lock(m_stateLock);
        if (m_ended)
            return;
        // Example with capacity 1: after sending a and then b, the buffer holds only b. Capacity 0
        // skips buffering entirely.
        if (m_capacity > 0) {
            m_buffer.push_back(value);
            while (m_buffer.size() > m_capacity)
                m_buffer.pop_front();
        }
        // A snapshot taken under the state lock; the delivery below runs without it.
        targets = live();
    }
    for (auto& s : targets)
        s->sendNext(value);
}

void SubjectCore::end(std::optional<fnd::Error> error)
{
    std::lock_guard send(m_sendLock);
    std::vector<SubscriberPtr> targets;
    {
        std::lock_guard lock(m_stateLock);
        if (m_ended)
            return;
        // Cleared here so that later disposals find nothing to remove, and later sends return
        // early.
        m_ended = true;
        m_error = error;
        targets = live();
        m_subscribers.clear();
    }
    for (auto& s : targets) {
        if (error)
            s->sendError(*error);
        else
            s->sendCompleted();
    }
}

void SubjectCore::sendError(const fnd::Error& error) { end(error); }
void SubjectCore::sendCompleted() { end(std::nullopt); }

std::shared_ptr<Disposable> SubjectCore::subscribe(const SubscriberPtr& s)
{
    std::lock_guard send(m_sendLock);
    std::deque<std::any> replayed;
    bool ended;
    std::optional<fnd::Error> error;
    std::uint64_t id = 0;
    {
        std::lock_guard lock(m_stateLock);
        // Copied so the replay runs outside the state lock while still being ordered by the send
        // lock.
        replayed = m_buffer;
        ended = m_ended;
        error = m_error;
        if (!ended) {
            id = m_nextId++;
            m_subscribers.emplace_back(id, s);
        }
    }
    for (auto& v : replayed)
        s->sendNext(v);
    if (ended) {
        if (error)
            s->sendError(*error);
        else
            s->sendCompleted();
        // An ended subject hands out no disposable: the subscriber has already received the replay
        // and the end.
        return nullptr;
    }
    // Weak, so an outstanding disposable does not keep the subject alive; once the subject is
    // gone, disposing does nothing.
    std::weak_ptr<SubjectCore> weak = shared_from_this();
    return Disposable::create([weak, id] {
        auto self = weak.lock();
        if (!self)
            return;
        // Declared before the lock guard, so the removed subscriber is destroyed only after the
        // state lock is released.
        SubscriberPtr removed;
        std::lock_guard lock(self->m_stateLock);
        auto it = std::find_if(self->m_subscribers.begin(), self->m_subscribers.end(),
            [id](auto& entry) { return entry.first == id; });
        if (it != self->m_subscribers.end()) {
            removed = std::move(it->second);
            self->m_subscribers.erase(it);
        }
    });
}

AnySignal SubjectCore::signal()
{
    auto self = shared_from_this();
    // The signal holds the subject strongly, so each subscribe call reaches the same subject.
    return AnySignal([self](const SubscriberPtr& s) { return self->subscribe(s); });
}

Observer SubjectCore::asObserver()
{
    auto self = shared_from_this();
    return Observer {
        [self](const std::any& v) { self->sendNext(v); },
        [self](const fnd::Error& e) { self->sendError(e); },
        [self] { self->sendCompleted(); },
    };
}

std::optional<std::any> SubjectCore::latest() const
{
    std::lock_guard lock(m_stateLock);
    if (m_buffer.empty())
        return std::nullopt;
    return m_buffer.back();
}

bool SubjectCore::hasEnded() const
{
    std::lock_guard lock(m_stateLock);
    return m_ended;
}

}
