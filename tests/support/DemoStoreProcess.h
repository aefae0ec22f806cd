#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// The demo store program, started by a test as a child process on a free port of 127.0.0.1,
// with a data folder of its own, so that the test talks to it as the application talks to a
// real store. The destructor stops it (SIGTERM) and waits for it.
class DemoStoreProcess {
public:
    // program: the demo store's executable; dataFolder: where it keeps its state (made when
    // missing); extra: further options (for example "--approve-after", "0").
    // Unless extra names a "--clock", the store's clock starts at what the test's clock reads
    // (dispatch::Clock::current()'s wall time when it is virtual, else the virtual clock's start),
    // so that no test depends on the hour, day or time zone it runs at.
    DemoStoreProcess(std::string program, std::string dataFolder, std::vector<std::string> extra = {});
    ~DemoStoreProcess();

    // Starts the store and waits (in real time, at most 30 seconds) until it listens; false when
    // it could not start (log() tells why).
    bool start();
    // Stops it (SIGTERM) and waits for it to end; true when it ended by itself on the signal.
    bool stop();

    bool running() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    // "https://127.0.0.1:<port>/" and the file of the store's certificate authority.
    const std::string& baseURL() const { return m_baseURL; }
    const std::string& authorityFile() const { return m_authorityFile; }
    const std::string& dataFolder() const { return m_dataFolder; }
    // What the store wrote to its standard output and error so far.
    std::string log() const;

    DemoStoreProcess(const DemoStoreProcess&) = delete;
    DemoStoreProcess& operator=(const DemoStoreProcess&) = delete;

private:
    std::string m_program;
    std::string m_dataFolder;
    std::vector<std::string> m_extra;
    pid_t m_pid { -1 };
    std::string m_baseURL;
    std::string m_authorityFile;
};
