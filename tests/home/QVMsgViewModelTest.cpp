/*
 * Tests the unread-message check in QVMsgViewModel against a loopback server. Each run of the
 * check command makes one GET to the remind endpoint. A success replaces haveMsg, emits it on
 * haveMsgSignal and passes on the reply's data object. A failure ends with an error and keeps the
 * previous value. The second test holds a request open to show that the command is built once,
 * refuses to start while a run is in flight, and does not keep the view model alive.
 */
#include "home/QVMsgViewModel.h"

#include "tests/net/ApiFixture.h"

#include <gtest/gtest.h>

#include <vector>

using Reply = LoopbackServer::Reply;

namespace {

class QVMsgViewModelTest : public ApiFixture { };

TEST_F(QVMsgViewModelTest, TheCheckFollowsTheUnreadCountAndAFailureKeepsTheLastAnswer)
{
    struct Case {
        const char* body;
        bool haveMsg;
    };
    // The cases run in order, so each row's expectation builds on the one before. The code-500 row
    // expects true only because the row before it left true. A missing count reads as no message,
    // the string "2" counts as a message, and -1 does not.
    const Case cases[] = {
        { R"({"data":{"code":200,"newMesNum":3}})", true },
        { R"({"data":{"code":200,"newMesNum":0}})", false },
        { R"({"data":{"code":200,"newMesNum":1}})", true },
        { R"({"data":{"code":500,"desc":"busy"}})", true }, // failure: unchanged
        { R"({"data":{"code":200}})", false },
        { R"({"data":{"code":200,"newMesNum":"2"}})", true },
        { R"({"data":{"code":200,"newMesNum":-1}})", false },
    };
    auto msg = QVMsgViewModel::create();
    std::vector<bool> heard;
    auto observation = msg->haveMsgSignal().subscribeNext([&](bool v) { heard.push_back(v); });
    // Subscribing delivers the current value at once, so the recording starts with the initial
    // false before any check runs.
    std::vector<bool> expectedHeard { false };
    for (auto& c : cases) {
        SCOPED_TRACE(c.body);
        server->route("GET", "/api/push/remind", Reply::json(c.body));
        auto r = receive(msg->checkIfHaveMsgCommand()->execute());
        ASSERT_TRUE(finish(r));
        // A row counts as failed when its own code is not 200, which is how the expected error is
        // worked out from the body.
        bool failed = json(c.body)["data"]["code"].intValue() != 200;
        EXPECT_EQ(bool(r->error), failed);
        if (!failed) {
            // A successful check sends exactly one value, the whole data object of the reply.
            EXPECT_EQ(r->values, std::vector<fnd::Value> { json(c.body)["data"] });
            expectedHeard.push_back(c.haveMsg);
        }
        // This is checked on failure rows too, which is how the test shows a failure keeps the
        // last answer.
        EXPECT_EQ(msg->haveMsg(), c.haveMsg);
    }
    EXPECT_EQ(heard, expectedHeard);
    observation->dispose();
    // Every case makes one request, failures included, so the count equals the number of rows.
    EXPECT_EQ(server->requestsTo("/api/push/remind").size(), std::size(cases));
}

TEST_F(QVMsgViewModelTest, OneCheckRunsAtATimeAndTheCommandDoesNotKeepTheModelAlive)
{
    auto gate = server->hold("GET", "/api/push/remind", Reply::json(R"({"data":{"code":200,"newMesNum":2}})"));
    auto msg = QVMsgViewModel::create();
    auto command = msg->checkIfHaveMsgCommand();
    // Asking again returns the same command object, so isExecuting and the refusal below apply to
    // every caller.
    EXPECT_EQ(msg->checkIfHaveMsgCommand(), command); // made once, on first use

    auto first = receive(command->execute());
    // The held route parks the first request on the server, so the command is still executing when
    // the second execute arrives.
    ASSERT_TRUE(gate->waitForArrival());
    EXPECT_TRUE(command->isExecuting());
    auto second = receive(command->execute());
    EXPECT_TRUE(second->ended());
    // The refused run ends at once with an error and sends no request; the count below stays at
    // one.
    EXPECT_TRUE(second->error); // refused while the first runs
    EXPECT_FALSE(first->ended());

    gate->release();
    ASSERT_TRUE(finish(first));
    EXPECT_FALSE(first->error);
    EXPECT_TRUE(msg->haveMsg());
    EXPECT_FALSE(command->isExecuting());
    EXPECT_EQ(server->requestsTo("/api/push/remind").size(), 1u);

    // After the first ended, a new check runs.
    server->route("GET", "/api/push/remind", Reply::json(R"({"data":{"code":200,"newMesNum":0}})"));
    auto third = receive(command->execute());
    ASSERT_TRUE(finish(third));
    EXPECT_FALSE(msg->haveMsg());
    EXPECT_EQ(server->requestsTo("/api/push/remind").size(), 2u);

    std::weak_ptr<QVMsgViewModel> weak = msg;
    msg.reset();
    // The command holds no strong reference to the view model, so dropping the last pointer frees
    // it.
    EXPECT_TRUE(weak.expired());
    auto orphan = receive(command->execute());
    ASSERT_TRUE(finish(orphan)); // still runs; nobody left to update
    EXPECT_FALSE(orphan->error);
}

}
