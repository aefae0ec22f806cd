#pragma once

#include "platform/rx/detail/AnySignal.h"

#include <cstdint>
#include <deque>
#include <limits>
#include <optional>

namespace rx::detail {

// A hot broadcaster that remembers its last `capacity` values (0: none) and its end, and replays
// them to each new subscriber before live events. Sends and replays are serialised.
class SubjectCore : public std::enable_shared_from_this<SubjectCore> {
public:
    static constexpr std::size_t Unlimited = std::numeric_limits<std::size_t>::max();
    static std::shared_ptr<SubjectCore> create(std::size_t capacity = 0);

    void sendNext(const std::any&);
    void sendError(const fnd::Error&);
    void sendCompleted();

    AnySignal signal();
    // An observer that feeds this subject (holds it strongly).
    Observer asObserver();
    // The newest remembered value.
    std::optional<std::any> latest() const;
    bool hasEnded() const;

private:
    explicit SubjectCore(std::size_t capacity) : m_capacity(capacity) { }
    std::shared_ptr<Disposable> subscribe(const SubscriberPtr&);
    std::vector<SubscriberPtr> live() const;
    void end(std::optional<fnd::Error>);

    const std::size_t m_capacity;
    std::recursive_mutex m_sendLock;
    mutable std::mutex m_stateLock;
    std::deque<std::any> m_buffer;
    bool m_ended { false };
    std::optional<fnd::Error> m_error;
    std::vector<std::pair<std::uint64_t, SubscriberPtr>> m_subscribers;
    std::uint64_t m_nextId { 1 };
};

}
