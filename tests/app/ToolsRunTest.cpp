// tools/run with no store configured: it starts the demo store, the application (here a small
// program that runs the real application delegate in an SDL window under the offscreen driver
// and signs in through the login screen) talks to it, and the store is gone once the
// application has ended, also when tools/run is interrupted as Ctrl-C does. The store and the
// program both start their clocks at the virtual clock's start (2026-01-01 08:00 here), so that
// what they show does not depend on when the test runs.

#include "platform/dispatch/VirtualClock.h"

#include "tests/platform/foundation/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// tools/run as a child in a process group of its own (as a terminal's foreground job), its
// output in a file; the build step is left out and the application is the sign-in program.
class ToolsRun {
public:
    ToolsRun(const std::string& folder, std::vector<std::string> arguments)
        : m_output(folder + "/tools-run.out")
    {
        std::vector<std::string> argv { std::string(CRATEMILL_SOURCE_DIR) + "/tools/run" };
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, m_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        if (posix_spawn(&m_pid, args[0], &files, &attributes, args.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
    }

    ~ToolsRun()
    {
        if (m_pid > 0) {
            ::kill(-m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    pid_t pid() const { return m_pid; }

    std::string output() const
    {
        std::ifstream in(m_output);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Waits in real time (at most two minutes) for the output to hold the text.
    bool waitForOutput(const std::string& text) const
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (std::chrono::steady_clock::now() < deadline) {
            if (output().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Waits (at most two minutes) for tools/run to end; its wait status, or -1.
    int wait()
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (m_pid > 0 && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    // The process id that a line of the output names after the prefix.
    pid_t pidAfter(const std::string& prefix) const
    {
        std::smatch found;
        auto text = output();
        if (!std::regex_search(text, found, std::regex(prefix + "([0-9]+)")))
            return -1;
        return pid_t(std::stol(found[1].str()));
    }

private:
    std::string m_output;
    pid_t m_pid { -1 };
};

bool gone(pid_t pid)
{
    return pid > 0 && ::kill(pid, 0) == -1 && errno == ESRCH;
}

class ToolsRunTest : public ::testing::Test {
protected:
    fnd::testing::ScopedDataFolder folder;
    fnd::testing::ScopedEnvironment noStore { "CRATEMILL_API_BASE_URL", std::nullopt };
    fnd::testing::ScopedEnvironment noResources { "CRATEMILL_RESOURCES", std::nullopt };
    fnd::testing::ScopedEnvironment noHosts { "CRATEMILL_WEB_ALLOWED_HOSTS", std::nullopt };
    fnd::testing::ScopedEnvironment noAuthority { "CRATEMILL_CA_FILE", std::nullopt };
    fnd::testing::ScopedEnvironment build { "BUILD_DIR", CRATEMILL_BUILD_DIR };
    fnd::testing::ScopedEnvironment noBuild { "CRATEMILL_SKIP_BUILD", "1" };
    fnd::testing::ScopedEnvironment program { "CRATEMILL_APP_PROGRAM", std::string(CRATEMILL_TEST_PROGRAMS_DIR) + "/test_app_SignInThroughLogin" };
    fnd::testing::ScopedEnvironment offscreen { "SDL_VIDEODRIVER", "offscreen" };
    fnd::testing::ScopedEnvironment storeClock { "CRATEMILL_DEMO_CLOCK", moment() };

    // The moment both clocks start at: the store's through tools/run, the program's as its argument.
    static std::string moment() { return "@" + std::to_string(std::int64_t(dispatch::VirtualClock::StartWallTime)); }
};

}

TEST_F(ToolsRunTest, StartsTheDemoStoreForTheApplicationAndStopsItWhenTheApplicationEnds)
{
    ToolsRun run(folder.path(), { "--clock", moment() });
    ASSERT_GT(run.pid(), 0);
    int status = run.wait();
    auto output = run.output();
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;

    EXPECT_NE(output.find("signed in as 13800000000, store 1001"), std::string::npos) << output;
    EXPECT_NE(output.find("demo account 13800000000, password demo1234"), std::string::npos) << output;
    EXPECT_NE(output.find("SMS code 123456"), std::string::npos) << output;
    // The store's first activity ends as its 20th day after today does; it is 08:00 on both clocks.
    EXPECT_NE(output.find("activity 夏日饮品特价: 剩20天15小时\n"), std::string::npos) << output;
    auto store = run.pidAfter("Demo store \\(pid ");
    ASSERT_GT(store, 0) << output;
    EXPECT_TRUE(gone(store)) << "the demo store ended with the application";
    EXPECT_NE(output.find("Demo store stopped."), std::string::npos) << output;
    EXPECT_TRUE(std::ifstream(folder.path() + "/demo-store/store.sqlite").good()) << "its data lives in the application's data folder";
}

TEST_F(ToolsRunTest, CtrlCStopsTheApplicationAndTheDemoStore)
{
    ToolsRun run(folder.path(), { "--stay", "--clock", moment() });
    ASSERT_GT(run.pid(), 0);
    ASSERT_TRUE(run.waitForOutput("signed in as 13800000000")) << run.output();
    auto store = run.pidAfter("Demo store \\(pid ");
    auto application = run.pidAfter("program pid ");
    ASSERT_GT(store, 0);
    ASSERT_GT(application, 0);

    // A terminal sends SIGINT to the whole foreground process group.
    ASSERT_EQ(::kill(-run.pid(), SIGINT), 0);
    int status = run.wait();
    ASSERT_NE(status, -1) << "tools/run ended";
    EXPECT_TRUE(gone(store)) << run.output();
    EXPECT_TRUE(gone(application));
    EXPECT_NE(run.output().find("Demo store stopped."), std::string::npos);
}
