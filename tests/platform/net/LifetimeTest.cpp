#include "platform/net/CookieStorage.h"
#include "platform/net/SessionManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Made before the networking objects it uses, so destroyed after them at exit: the way an
// application-wide object that still holds a request meets the end of the process.
struct HeldAtExit {
    std::shared_ptr<net::DataTask> task;

    ~HeldAtExit()
    {
        if (task)
            task->cancel();
        auto cookies = net::CookieStorage::shared().cookies();
        if (cookies.size() != 1 || cookies[0].value != "kept")
            std::_Exit(3);
    }
};

TEST(NetLifetimeDeathTest, TheTransferEngineAndTheCookieStorageOutliveEverythingAtExit)
{
    // A process of its own, so that nothing here was made before this test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static HeldAtExit held;
            net::Cookie cookie;
            cookie.name = "SESSION";
            cookie.value = "kept";
            cookie.domain = "127.0.0.1";
            net::CookieStorage::shared().setCookie(cookie);
            // Nothing listens on port 9: the transfer ends at once, and nothing runs the main
            // loop that would hear of it, so the task still counts as running.
            held.task = net::SessionManager::create("http://127.0.0.1:9/")->GET("api/ping", {}, nullptr, nullptr);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}
