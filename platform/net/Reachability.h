#pragma once

#include "platform/dispatch/RunLoop.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace net {

// Watches whether a host can be reached. On this platform any working network counts as WiFi:
// a loopback host needs the loopback interface, any other host an interface that is up with an
// address. Status changes are told on the main loop. Main thread only.
class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    enum class Status : int { Unknown = -1, NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

    static std::shared_ptr<Reachability> create(std::string host);
    ~Reachability();

    const std::string& host() const { return m_host; }
    Status status() const { return m_status; }
    bool isReachable() const { return m_status == Status::ReachableViaWWAN || m_status == Status::ReachableViaWiFi; }

    // Called with the new status on every change (the first check included, which leaves Unknown).
    void setStatusChangeHandler(std::function<void(Status)>);

    // The first check runs on the next turn of the main loop, then one every pollInterval seconds
    // of the current clock.
    void startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const { return m_monitoring; }

    static dispatch::TimeInterval pollInterval() { return 5; }

    // Tests: every monitor reports this status instead of looking at the interfaces, and monitors
    // that are running check again at once. An absent status goes back to the real check.
    static void setForcedStatus(std::optional<Status>);
    // What a check finds for the host right now.
    static Status currentStatus(const std::string& host);

private:
    explicit Reachability(std::string host);
    void check();

    std::string m_host;
    Status m_status { Status::Unknown };
    bool m_monitoring { false };
    dispatch::TimerId m_timer { 0 };
    std::function<void(Status)> m_handler;
};

}
