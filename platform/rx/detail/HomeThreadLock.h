#pragma once

#include <atomic>
#include <mutex>

namespace rx::detail {

// A recursive lock that is free for its home thread (the thread that made it) as long as no other
// thread has ever taken it: the home thread then only marks that it is inside, with plain stores,
// no atomic read-modify-write and no fence. The first time another thread locks it, the home
// thread's privilege ends for good: that thread makes the home thread's marks visible with a
// process-wide memory barrier (membarrier), waits until the home thread has left the section it
// may be in, and from then on every thread takes an ordinary recursive mutex.
//
// A subscription is almost always made, fed and disposed of on one thread (the main thread), so its
// values pass without locking; one that meets a second thread pays one barrier, once. Where the
// kernel offers no such barrier (or under ThreadSanitizer, which cannot see it) every thread takes
// the mutex from the start.
class HomeThreadLock {
public:
    HomeThreadLock();
    HomeThreadLock(const HomeThreadLock&) = delete;
    HomeThreadLock& operator=(const HomeThreadLock&) = delete;

    void lock()
    {
        if (onHomeThread()) {
            int depth = m_homeDepth.load(std::memory_order_relaxed);
            if (depth > 0) {
                // Already inside on the home thread's terms: no other thread is, nor gets in.
                m_homeDepth.store(depth + 1, std::memory_order_relaxed);
                return;
            }
            if (!m_shared.load(std::memory_order_relaxed)) {
                m_homeDepth.store(1, std::memory_order_relaxed);
                // Ordered against another thread's claim by its membarrier (see claim()).
                std::atomic_signal_fence(std::memory_order_seq_cst);
                if (!m_shared.load(std::memory_order_relaxed))
                    return;
                m_homeDepth.store(0, std::memory_order_release);
            }
        }
        lockShared();
    }

    void unlock()
    {
        if (onHomeThread()) {
            int depth = m_homeDepth.load(std::memory_order_relaxed);
            if (depth > 0) {
                m_homeDepth.store(depth - 1, std::memory_order_release);
                return;
            }
        }
        m_mutex.unlock();
    }

private:
    static const void* currentThreadTag()
    {
        static thread_local const char tag = 0;
        return &tag;
    }
    bool onHomeThread() const { return currentThreadTag() == m_home; }
    void lockShared();

    const void* m_home;
    std::atomic<bool> m_shared;
    // The home thread's nesting inside the lock on its own terms; written by the home thread only.
    std::atomic<int> m_homeDepth { 0 };
    std::recursive_mutex m_mutex;
};

}
