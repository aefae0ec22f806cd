#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace net {

// The number of requests in flight across every session: what the status bar's activity
// indicator shows. Main thread only.
class NetworkActivity {
public:
    static NetworkActivity& shared();

    int runningRequestCount() const { return m_count; }

    using ListenerId = std::uint64_t;
    // Called with the new count after every change.
    ListenerId addListener(std::function<void(int)>);
    void removeListener(ListenerId);

    // Tasks call these when they start and finish.
    void incrementRunningRequestCount();
    void decrementRunningRequestCount();

    NetworkActivity(const NetworkActivity&) = delete;
    NetworkActivity& operator=(const NetworkActivity&) = delete;

private:
    NetworkActivity() = default;
    void notify();

    int m_count { 0 };
    ListenerId m_nextId { 1 };
    std::map<ListenerId, std::function<void(int)>> m_listeners;
};

}
