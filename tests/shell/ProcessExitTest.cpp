#include "tests/platform/foundation/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace {

// Runs one of this folder's small programs in its own process and returns its wait status.
int runProgram(const std::string& name)
{
    std::string path = std::string(CRATEMILL_TEST_PROGRAMS_DIR) + "/test_shell_" + name;
    char* argv[] = { path.data(), nullptr };
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return status;
}

}

TEST(ProcessExitTest, AProcessThatUsedTheSharedInstancesExitsNormally)
{
    fnd::testing::ScopedDataFolder folder;
    // Nothing is sent, but should anything be, it goes nowhere.
    fnd::testing::ScopedEnvironment api("CRATEMILL_API_BASE_URL", "http://127.0.0.1:9/");
    // The C library fills freed memory with this byte, so that an object used after its
    // destruction at exit reads garbage and fails instead of passing by luck.
    fnd::testing::ScopedEnvironment perturb("MALLOC_PERTURB_", "165");

    int status = runProgram("SingletonsAtExit");
    ASSERT_NE(status, -1) << "the program could not be started";
    EXPECT_TRUE(WIFEXITED(status)) << "ended by " << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "?");
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
