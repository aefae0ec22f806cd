/*
 * Each monitor polls its host's status on the main run loop, first on the next turn and then on a
 * repeating timer, and calls its handler only when the status differs from the last one seen.
 * Running monitors sit as weak pointers in a shared list, so that setting a forced status can post
 * a fresh check to each of them. The forced status is kept under a mutex and, when set, replaces
 * the interface check in currentStatus.
 */
#include "platform/net/Reachability.h"

#include "platform/net/detail/Interfaces.h"
#include "platform/net/detail/URLParts.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace net {

namespace {

std::mutex s_mutex;
std::optional<Reachability::Status> s_forced;
// Monitors that are running, so that a forced status reaches them at once. Main thread only.
std::vector<std::weak_ptr<Reachability>>& monitors()
{
    static std::vector<std::weak_ptr<Reachability>> list;
    return list;
}

}

std::shared_ptr<Reachability> Reachability::create(std::string host)
{
    return std::shared_ptr<Reachability>(new Reachability(std::move(host)));
}

Reachability::Reachability(std::string host)
    : m_host(std::move(host))
{
    // A URL names its host.
    if (m_host.find("://") != std::string::npos) {
        if (auto parts = detail::parseURL(m_host))
            m_host = parts->host;
    }
}

Reachability::~Reachability()
{
    if (m_timer)
        dispatch::RunLoop::main().cancel(m_timer);
}

void Reachability::setStatusChangeHandler(std::function<void(Status)> handler)
{
    m_handler = std::move(handler);
}

void Reachability::startMonitoring()
{
    if (m_monitoring)
        return;
    m_monitoring = true;
    // Expired entries are pruned here, so the list does not grow with monitors that were destroyed
    // without being stopped.
    std::erase_if(monitors(), [](auto& weak) { return weak.expired(); });
    monitors().push_back(weak_from_this());
    auto weak = weak_from_this();
    // Both tasks capture a weak pointer, so a pending check neither keeps the monitor alive nor
    // runs after it is gone.
    dispatch::RunLoop::main().post([weak] {
        if (auto self = weak.lock())
            self->check();
    });
    m_timer = dispatch::RunLoop::main().scheduleRepeating(pollInterval(), [weak] {
        if (auto self = weak.lock())
            self->check();
    });
}

void Reachability::stopMonitoring()
{
    if (!m_monitoring)
        return;
    m_monitoring = false;
    dispatch::RunLoop::main().cancel(m_timer);
    m_timer = 0;
    auto* self = this;
    std::erase_if(monitors(), [self](auto& weak) {
        auto other = weak.lock();
        return !other || other.get() == self;
    });
}

void Reachability::check()
{
    // A check that was posted before stopMonitoring does nothing once it runs.
    if (!m_monitoring)
        return;
    auto status = currentStatus(m_host);
    if (status == m_status)
        return;
    m_status = status;
    // Keeps the monitor alive while the handler runs, in case the handler drops the last owning
    // reference.
    auto protect = shared_from_this();
    if (m_handler)
        m_handler(status);
}

void Reachability::setForcedStatus(std::optional<Status> status)
{
    {
        std::lock_guard lock(s_mutex);
        s_forced = status;
    }
    for (auto& weak : monitors()) {
        dispatch::RunLoop::main().post([weak] {
            if (auto monitor = weak.lock())
                monitor->check();
        });
    }
}

Reachability::Status Reachability::currentStatus(const std::string& host)
{
    {
        std::lock_guard lock(s_mutex);
        if (s_forced)
            return *s_forced;
    }
    bool up = detail::isLoopbackHost(host) ? detail::hasActiveLoopbackInterface() : detail::hasActiveNetworkInterface();
    return up ? Status::ReachableViaWiFi : Status::NotReachable;
}

}
