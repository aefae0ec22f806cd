#include "tests/support/DemoStoreProcess.h"

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/VirtualClock.h"

#include <algorithm>
#include <cmath>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

DemoStoreProcess::DemoStoreProcess(std::string program, std::string dataFolder, std::vector<std::string> extra)
    : m_program(std::move(program))
    , m_dataFolder(std::move(dataFolder))
    , m_extra(std::move(extra))
{
}

DemoStoreProcess::~DemoStoreProcess()
{
    stop();
}

std::string DemoStoreProcess::log() const
{
    std::ifstream in(m_dataFolder + ".log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool DemoStoreProcess::start()
{
    if (m_pid > 0)
        return true;
    std::string urlFile = m_dataFolder + ".url";
    std::filesystem::remove(urlFile);
    std::vector<std::string> arguments { m_program, "--port", "0", "--data", m_dataFolder, "--url-file", urlFile, "--exit-with-parent" };
    arguments.insert(arguments.end(), m_extra.begin(), m_extra.end());
    if (std::find(m_extra.begin(), m_extra.end(), "--clock") == m_extra.end()) {
        auto clock = dispatch::Clock::current();
        double wallTime = clock && clock->isVirtual() ? clock->wallTime() : dispatch::VirtualClock::StartWallTime;
        arguments.insert(arguments.end(), { "--clock", "@" + std::to_string(std::int64_t(std::floor(wallTime))) });
    }
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    std::string logFile = m_dataFolder + ".log";
    posix_spawn_file_actions_addopen(&files, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, m_program.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (failed)
        return false;
    m_pid = pid;

    // The store writes its address once it listens.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        std::ifstream in(urlFile);
        std::string url, authority;
        if (std::getline(in, url) && std::getline(in, authority) && !authority.empty()) {
            m_baseURL = url;
            m_authorityFile = authority;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop();
    return false;
}

bool DemoStoreProcess::stop()
{
    if (m_pid <= 0)
        return false;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    pid_t ended = waitpid(m_pid, &status, 0);
    m_pid = -1;
    return ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
