#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace rx {

// Cancels a piece of work. dispose() runs the action once, whichever thread calls it first;
// later calls do nothing. Thread-safe.
class Disposable {
public:
    static std::shared_ptr<Disposable> create(std::function<void()> action = {});
    virtual ~Disposable() = default;

    virtual void dispose();
    bool isDisposed() const { return m_disposed.load(); }

    Disposable(const Disposable&) = delete;
    Disposable& operator=(const Disposable&) = delete;

protected:
    explicit Disposable(std::function<void()> action = {});
    // Marks the disposable disposed; returns false when it already was.
    bool markDisposed() { return !m_disposed.exchange(true); }

private:
    std::atomic<bool> m_disposed { false };
    std::mutex m_mutex;
    std::function<void()> m_action;
};

}
