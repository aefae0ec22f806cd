#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Check.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class CheckDeathTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!fnd::checksEnabled)
            GTEST_SKIP() << "checks are compiled out in this build";
        // The child re-runs the test from the start, so threads made before the death statement
        // are not an issue.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        dispatch::RunLoop::main(); // this thread is the main thread
    }
};

int evaluations = 0;

bool countedTrue()
{
    ++evaluations;
    return true;
}

}

TEST_F(CheckDeathTest, AFailedCheckAbortsNamingFileLineAndCondition)
{
    int stock = 3;
    CM_CHECK(stock == 3);
    CM_CHECK(stock > 0, "stock is never negative");
    EXPECT_DEATH(CM_CHECK(stock == 4), "CheckTest\\.cpp:[0-9]+: .*check failed: stock == 4");
    EXPECT_DEATH(CM_CHECK(stock < 0, "stock is never negative"), "check failed: stock < 0: stock is never negative");
}

TEST_F(CheckDeathTest, MainThreadCheckPassesOnTheMainThreadAndAbortsElsewhere)
{
    CM_CHECK_MAIN_THREAD();
    EXPECT_DEATH(std::thread([] { CM_CHECK_MAIN_THREAD(); }).join(), "main thread only: called from another thread");
}

TEST(Check, TheConditionIsEvaluatedOnlyWhenChecksRun)
{
    evaluations = 0;
    CM_CHECK(countedTrue());
    EXPECT_EQ(evaluations, fnd::checksEnabled ? 1 : 0);
}
