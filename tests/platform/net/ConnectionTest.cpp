#include "NetFixture.h"

#include "platform/net/MultipartFormData.h"
#include "platform/net/URLError.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;

namespace {

// A session on a server that keeps its connections open between requests, as real servers do.
class ConnectionTest : public NetFixture {
protected:
    void SetUp() override
    {
        NetFixture::SetUp();
        useNewServer();
    }

    void useNewServer()
    {
        drain();
        session.reset();
        server = std::make_unique<LoopbackServer>(LoopbackServer::Connections::KeepAlive);
        session = net::SessionManager::create(server->baseURL());
        session->setRequestSerializer(net::SessionManager::RequestSerializer::JSON);
    }

    Outcome get(const std::string& path)
    {
        Outcome outcome;
        session->GET(path, {}, outcome.success(), outcome.failure());
        EXPECT_TRUE(finish(outcome));
        return outcome;
    }
};

// A server (or a proxy) may close a kept-alive connection just as a request goes out on it. The
// server may have carried the request out already, so a request that is not idempotent must not
// be sent again behind the caller's back: it fails with -1005 and the server saw it once.
TEST_F(ConnectionTest, ARequestThatIsNotIdempotentReachesTheServerOnceWhenItsConnectionCloses)
{
    const auto parameters = fnd::Value::dictionary({ { "amount", 50 } });
    struct Row {
        const char* name;
        const char* method;
        std::function<std::shared_ptr<net::DataTask>(net::SessionManager&, Outcome&)> send;
    };
    auto plain = [&](const char* method) {
        return [&, method](net::SessionManager& s, Outcome& o) { return s.dataTask(method, "/api/act", parameters, o.success(), o.failure()); };
    };
    const Row rows[] = {
        { "POST", "POST", plain("POST") },
        { "PUT", "PUT", plain("PUT") },
        { "DELETE", "DELETE", plain("DELETE") },
        { "PATCH", "PATCH", plain("PATCH") },
        { "multipart upload", "POST",
            [&](net::SessionManager& s, Outcome& o) {
                return s.multipartPOST("/api/act", parameters,
                    [](net::MultipartFormData& form) { form.appendFilePart({ 1, 2, 3 }, "file", "photo.jpg", "image/jpeg"); },
                    o.success(), o.failure());
            } },
    };
    for (auto& row : rows) {
        for (bool reused : { false, true }) {
            SCOPED_TRACE(std::string(row.name) + (reused ? " after a finished request" : " on a new server"));
            useNewServer();
            server->route("GET", "/api/warm", Reply::json("{}"));
            server->drop(row.method, "/api/act");
            if (reused) {
                // Leaves an idle connection behind that a second GET does find.
                ASSERT_FALSE(get("/api/warm").error);
                ASSERT_FALSE(get("/api/warm").error);
                auto warm = server->requestsTo("/api/warm");
                ASSERT_EQ(warm.size(), 2u);
                ASSERT_EQ(warm[0].remotePort, warm[1].remotePort) << "the server keeps connections open";
            }

            Outcome outcome;
            row.send(*session, outcome);
            ASSERT_TRUE(finish(outcome));
            drain();
            EXPECT_EQ(outcome.calls, 1);
            EXPECT_EQ(outcome.code(), net::URLError::NetworkConnectionLost);
            auto acts = server->requestsTo("/api/act");
            ASSERT_EQ(acts.size(), 1u) << "the request was sent again";
            EXPECT_EQ(acts[0].method, row.method);
            if (reused) {
                EXPECT_NE(acts[0].remotePort, server->requestsTo("/api/warm")[0].remotePort) << "it rode on a used connection";
            }
        }
    }
}

// Sixteen requests in flight end one by one, as a screen's requests do; the next sixteen find
// every connection of the first burst still open.
TEST_F(ConnectionTest, ABurstOfRequestsFindsTheConnectionsOfThePreviousBurst)
{
    constexpr int Burst = 16;
    auto burst = [&](const std::string& name) {
        std::vector<std::shared_ptr<LoopbackServer::Gate>> gates;
        std::vector<Outcome> outcomes(Burst);
        for (int i = 0; i < Burst; ++i) {
            std::string path = "/api/" + name + "/" + std::to_string(i);
            gates.push_back(server->hold("GET", path, Reply::json("{}")));
            session->GET(path, {}, outcomes[i].success(), outcomes[i].failure());
        }
        for (auto& gate : gates)
            ASSERT_TRUE(gate->waitForArrival());
        for (int i = 0; i < Burst; ++i) {
            gates[i]->release();
            ASSERT_TRUE(finish(outcomes[i]));
            EXPECT_FALSE(outcomes[i].error);
        }
    };
    burst("first");
    ASSERT_EQ(server->connectionCount(), static_cast<std::size_t>(Burst));
    burst("second");
    EXPECT_EQ(server->connectionCount(), static_cast<std::size_t>(Burst)) << "the second burst opened new connections";
}

}
