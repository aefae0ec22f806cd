#pragma once

#include "tests/support/LoopbackServer.h"

#include <functional>
#include <string>
#include <sys/types.h>

// A loopback store API over HTTPS in a child process of its own, so that its threads and memory
// stay out of the figures of the process measured. Start it first thing in main(), before any
// thread exists; it lives until this object goes or the process ends.
class StoreProcess {
public:
    // `script` adds the routes (it runs in the child); `baseURL` is the server's address there.
    using Script = std::function<void(LoopbackServer&, const std::string& baseURL)>;
    explicit StoreProcess(Script script);
    ~StoreProcess();

    bool running() const { return m_pid > 0 && !m_baseURL.empty(); }
    // "https://127.0.0.1:<port>/"
    const std::string& baseURL() const { return m_baseURL; }
    // The authority that signed the server's certificate (trust it with net::TLSSettings).
    const std::string& authorityFile() const { return m_authorityFile; }

    // The routes of the store the benchmarks use: a login, the account, an empty cart, the four
    // tabs' first pages, and a bill (id 5) whose payment page is green all over.
    static void scriptShop(LoopbackServer&, const std::string& baseURL);

    StoreProcess(const StoreProcess&) = delete;
    StoreProcess& operator=(const StoreProcess&) = delete;

private:
    pid_t m_pid { -1 };
    int m_keepAlive { -1 };
    std::string m_baseURL;
    std::string m_authorityFile;
};
