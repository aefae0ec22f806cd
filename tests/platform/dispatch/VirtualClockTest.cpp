#include "platform/dispatch/Clock.h"
#include "platform/dispatch/VirtualClock.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace dispatch;

TEST(VirtualClock, MovesOnlyWhenAdvancedAndKeepsTheDateInStep)
{
    auto clock = VirtualClock::install();
    EXPECT_EQ(Clock::current(), clock);
    EXPECT_TRUE(Clock::current()->isVirtual());
    EXPECT_EQ(clock->now(), 0);
    EXPECT_EQ(clock->wallTime(), 1767225600); // 2026-01-01 00:00:00 UTC

    clock->advance(90.5);
    EXPECT_EQ(clock->now(), 90.5);
    EXPECT_EQ(clock->wallTime(), 1767225600 + 90.5);

    clock->advance(-5); // time never runs backwards
    EXPECT_EQ(clock->now(), 90.5);

    clock->setWallTime(1000000000);
    EXPECT_EQ(clock->wallTime(), 1000000000);
    EXPECT_EQ(clock->now(), 90.5);
    clock->advance(10);
    EXPECT_EQ(clock->wallTime(), 1000000010);
    EXPECT_EQ(clock->now(), 100.5);

    auto fresh = VirtualClock::install();
    EXPECT_EQ(Clock::current(), fresh);
    EXPECT_EQ(fresh->now(), 0);

    // The system's clock again, whatever its date.
    Clock::setCurrent(nullptr);
    EXPECT_FALSE(Clock::current()->isVirtual());
    auto system = [] { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); };
    double before = system();
    double wall = Clock::current()->wallTime();
    double after = system();
    EXPECT_LE(before, wall);
    EXPECT_LE(wall, after);
}
