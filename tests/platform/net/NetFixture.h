/*
 * Shared test support for the networking tests. Outcome records what a request's callbacks report.
 * NetFixture gives each test a fresh loopback server with a JSON session aimed at it, on the
 * virtual clock. A test hands Outcome's callbacks to a request, then calls finish to run the clock
 * until one of them has fired. TearDown drains the remaining work before it destroys the session
 * and server, and it clears the shared cookie store and the TLS authority file.
 */
#pragma once

#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/net/CookieStorage.h"
#include "platform/net/DataTask.h"
#include "platform/net/SessionManager.h"
#include "platform/net/TLSSettings.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/VirtualClockFixture.h"

#include <memory>
#include <optional>

// What one request's callbacks reported.
struct Outcome {
    // Counts every callback, so a test can check that a task ended exactly once.
    int calls { 0 };
    std::shared_ptr<net::DataTask> task;
    std::optional<fnd::Value> value;
    std::optional<fnd::Error> error;

    net::DataTask::Success success()
    {
        // Each callback captures this and writes into this Outcome.
        return [this](const std::shared_ptr<net::DataTask>& t, const fnd::Value& v) {
            ++calls;
            task = t;
            value = v;
        };
    }
    net::DataTask::Failure failure()
    {
        return [this](const std::shared_ptr<net::DataTask>& t, const fnd::Error& e) {
            ++calls;
            task = t;
            error = e;
        };
    }
    net::SessionManager::DownloadCompletion download()
    {
        return [this](const std::shared_ptr<net::DataTask>& t, const std::optional<fnd::Error>& e) {
            ++calls;
            task = t;
            error = e;
        };
    }
    bool done() const { return calls > 0; }
    // Zero when no error was reported.
    std::int64_t code() const { return error ? error->code() : 0; }
};

// A loopback server and a JSON session on it, on virtual time.
class NetFixture : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        net::CookieStorage::shared().deleteAllCookies();
        server = std::make_unique<LoopbackServer>();
        session = net::SessionManager::create(server->baseURL());
        session->setRequestSerializer(net::SessionManager::RequestSerializer::JSON);
    }

    void TearDown() override
    {
        // Drained first so that transfers still running end while the session and server exist,
        // and anything they post runs before the state is reset.
        drain();
        session.reset();
        server.reset();
        // These settings are global, so they are reset and no test inherits another's trusted
        // authority or cookies.
        net::TLSSettings::setCertificateAuthorityFile(std::nullopt);
        net::CookieStorage::shared().deleteAllCookies();
        VirtualClockFixture::TearDown();
    }

    // Runs the loop until the outcome has seen a callback, giving up at the same limit drain uses;
    // false means no callback came.
    bool finish(const Outcome& outcome) { return runUntil([&] { return outcome.done(); }, 600); }

    // Lets every transfer still on its way end and runs what it posted, so that a late second
    // callback would show.
    void drain()
    {
        runUntil([] { return dispatch::BackgroundWork::pending() == 0; }, 600);
        dispatch::RunLoop::main().runUntilIdle();
    }

    std::unique_ptr<LoopbackServer> server;
    std::shared_ptr<net::SessionManager> session;
};
