#pragma once

#include "platform/rx/Disposable.h"

#include <utility>

namespace rx {

// Owns a subscription for the life of a scope or an object: disposes it when destroyed or reset.
class ScopedDisposable {
public:
    ScopedDisposable() = default;
    ScopedDisposable(std::shared_ptr<Disposable> disposable) : m_disposable(std::move(disposable)) { }
    ~ScopedDisposable() { reset(); }

    ScopedDisposable(ScopedDisposable&& other) noexcept : m_disposable(std::move(other.m_disposable)) { }
    ScopedDisposable& operator=(ScopedDisposable&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_disposable = std::move(other.m_disposable);
        }
        return *this;
    }
    ScopedDisposable(const ScopedDisposable&) = delete;
    ScopedDisposable& operator=(const ScopedDisposable&) = delete;

    // Disposes what it holds, then holds the new one.
    void reset(std::shared_ptr<Disposable> disposable = {})
    {
        auto old = std::exchange(m_disposable, std::move(disposable));
        if (old)
            old->dispose();
    }
    // Gives up ownership without disposing.
    std::shared_ptr<Disposable> release() { return std::exchange(m_disposable, {}); }
    const std::shared_ptr<Disposable>& get() const { return m_disposable; }

private:
    std::shared_ptr<Disposable> m_disposable;
};

}
