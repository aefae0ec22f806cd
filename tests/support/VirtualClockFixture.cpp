#include "tests/support/VirtualClockFixture.h"

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"

namespace {

void dropPendingWork()
{
    dispatch::Queue::resetForTesting();
    dispatch::RunLoop::main().resetForTesting();
}

}

void VirtualClockFixture::SetUp()
{
    dropPendingWork();
    clock = dispatch::VirtualClock::install();
}

void VirtualClockFixture::TearDown()
{
    dropPendingWork();
    dispatch::Clock::setCurrent(nullptr);
    clock.reset();
}

bool VirtualClockFixture::runUntil(const std::function<bool()>& condition, dispatch::TimeInterval limit)
{
    return dispatch::RunLoop::main().runUntil(condition, limit);
}
