#pragma once

#include "platform/dispatch/RunLoop.h"

#include <cstdio>
#include <cstdlib>

// Checks for programmer errors: contracts that only a coding bug can break (a main-thread-only
// call made from a worker, an unbalanced restore, a reuse identifier nobody registered). A failed
// check prints where it failed and what was expected, then aborts, so the bug shows at its cause.
// Data from the server, files or the user are never checked this way: they are refused and
// reported as errors.
//
// CRATEMILL_CHECKS decides whether checks run (1) or compile out (0). The build sets it to 1 for
// every build type but Release and MinSizeRel, and always for sanitizer builds; without it, checks
// follow NDEBUG. A compiled-out check does not evaluate its condition.
//
//   CM_CHECK(condition)              aborts unless condition holds
//   CM_CHECK(condition, "message")   the same, printing the message as well
//   CM_CHECK_MAIN_THREAD()           aborts unless called on the main run loop's thread
#ifndef CRATEMILL_CHECKS
#ifdef NDEBUG
#define CRATEMILL_CHECKS 0
#else
#define CRATEMILL_CHECKS 1
#endif
#endif

namespace fnd {

inline constexpr bool checksEnabled = CRATEMILL_CHECKS != 0;

namespace detail {

[[noreturn]] inline void checkFailed(const char* file, int line, const char* function, const char* condition,
    const char* message = nullptr) noexcept
{
    std::fprintf(stderr, "%s:%d: %s: check failed: %s%s%s\n", file, line, function, condition, message ? ": " : "",
        message ? message : "");
    std::fflush(stderr);
    std::abort();
}

}

}

#if CRATEMILL_CHECKS
#define CM_CHECK(condition, ...)                                                                           \
    ((condition) ? static_cast<void>(0)                                                                    \
                 : ::fnd::detail::checkFailed(__FILE__, __LINE__, __func__, #condition __VA_OPT__(, ) __VA_ARGS__))
#define CM_CHECK_MAIN_THREAD()                                                                             \
    (::dispatch::RunLoop::main().isMainThread()                                                            \
            ? static_cast<void>(0)                                                                         \
            : ::fnd::detail::checkFailed(__FILE__, __LINE__, __func__, "main thread only", "called from another thread"))
#else
#define CM_CHECK(condition, ...) static_cast<void>(sizeof(static_cast<bool>(condition)))
#define CM_CHECK_MAIN_THREAD() static_cast<void>(0)
#endif
