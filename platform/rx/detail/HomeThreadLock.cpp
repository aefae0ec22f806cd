#include "platform/rx/detail/HomeThreadLock.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <exception>
#include <thread>

#if defined(__SANITIZE_THREAD__)
#define CM_RX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CM_RX_THREAD_SANITIZER 1
#endif
#endif

namespace rx::detail {

namespace {

long membarrier(int command)
{
    return ::syscall(SYS_membarrier, command, 0, 0);
}

// Whether this process may use the expedited private barrier; registers for it once.
bool barrierAvailable()
{
#ifdef CM_RX_THREAD_SANITIZER
    return false;
#else
    static const bool available = [] {
        long commands = membarrier(MEMBARRIER_CMD_QUERY);
        if (commands < 0 || !(commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED))
            return false;
        return membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
    }();
    return available;
#endif
}

}

HomeThreadLock::HomeThreadLock()
    : m_home(currentThreadTag())
    , m_shared(!barrierAvailable())
{
}

void HomeThreadLock::lockShared()
{
    m_mutex.lock();
    if (!m_shared.load(std::memory_order_relaxed)) {
        // Only threads holding the mutex write the flag. After the barrier the home thread either
        // sees the flag, or its mark of being inside is visible here.
        m_shared.store(true, std::memory_order_relaxed);
        if (membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0)
            std::terminate(); // registered in the constructor: cannot fail
    }
    // The home thread finishes what it was doing inside; it cannot enter again on its own terms.
    // A home thread holding the mutex itself (depth 0) passes straight through.
    if (onHomeThread())
        return;
    for (int round = 0; m_homeDepth.load(std::memory_order_acquire) != 0; ++round) {
        if (round < 64)
            std::this_thread::yield();
        else
            ::usleep(50);
    }
}

}
