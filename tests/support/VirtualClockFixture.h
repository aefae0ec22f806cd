#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/VirtualClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Base of test fixtures that run the main loop on virtual time. SetUp() drops whatever an earlier
// test left on the main loop and the global queues and installs a fresh VirtualClock; TearDown()
// drops pending main-loop tasks and timers and queued background tasks (waiting for running ones),
// then restores the real clock. A derived fixture that overrides them calls these first/last.
class VirtualClockFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void advance(dispatch::TimeInterval seconds) { clock->advance(seconds); }
    // The main loop's runUntil(), with a limit in virtual seconds.
    bool runUntil(const std::function<bool()>& condition, dispatch::TimeInterval limit = 60);

    std::shared_ptr<dispatch::VirtualClock> clock;
};
