/*
 * Exercises the user view model's fetchUserInfo command against the loopback server. On success
 * the reply fills the model's fields, the global session is marked complete, and the login reaches
 * the crash reporter and analytics; missing, failed, timed-out and re-login replies are checked as
 * well. Each case resets both reporting singletons around it, builds a fresh model, then runs the
 * command and collects its values and error with receive and finish. expectNothingWritten is the
 * shared check that a failed fetch left the model, the session and both reporting services
 * untouched. Virtual time drives the fifteen-second timeout.
 */
#include "account/QVUserViewModel.h"

#include "platform/kit/Analytics.h"
#include "platform/kit/CrashReporter.h"
#include "platform/rx/Errors.h"
#include "tests/net/ApiFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

// The path the command fetches.
const char* const UserInfoPath = "/api/auth/userInfo";

// Fills every field with a distinct value, so the source of each getter's result can be told
// apart.
const char* const FullReply = R"({"data":{"code":200,"desc":"","user":{
    "operId":9000000001,"storeId":4242,"initStatus":0,"regionId":310000,
    "isInfoComplete":true,"isEmailBind":false,"isFirstLogin":true,"isMobileBind":true,
    "mobile":"13800000000","name":"Li Lei","status":"normal","approveStatus":"2"}}})";

class QVUserViewModelTest : public ApiFixture {
protected:
    void SetUp() override
    {
        // Both singletons are reset before the model is made, and again in TearDown after it is
        // dropped, so no case sees another's records.
        ApiFixture::SetUp();
        kit::CrashReporter::sharedInstance().resetForTesting();
        kit::Analytics::sharedInstance().resetForTesting();
        user = QVUserViewModel::create();
    }
    void TearDown() override
    {
        user.reset();
        kit::CrashReporter::sharedInstance().resetForTesting();
        kit::Analytics::sharedInstance().resetForTesting();
        ApiFixture::TearDown();
    }

    // Nothing of a fetch has reached the fields, the session or the reporting services.
    void expectNothingWritten()
    {
        // Zero, nil and NO are the model's unset values; the session's init flag and user id must
        // also stay unset.
        EXPECT_EQ(user->storeId(), 0);
        EXPECT_EQ(user->operId(), 0);
        EXPECT_EQ(user->mobile(), std::nullopt);
        EXPECT_FALSE(user->isInfoComplete());
        EXPECT_FALSE(global->isInitComplete());
        EXPECT_EQ(global->userId(), std::nullopt);
        EXPECT_EQ(kit::CrashReporter::sharedInstance().userName(), std::nullopt);
        // No custom keys and no events: reporting happens only on success.
        EXPECT_EQ(kit::CrashReporter::sharedInstance().customKeys().count(), 0u);
        EXPECT_TRUE(kit::Analytics::sharedInstance().events().empty());
    }

    // A new model for each case, made in SetUp.
    std::shared_ptr<QVUserViewModel> user;
};

TEST_F(QVUserViewModelTest, ASuccessfulFetchCopiesTheUserThenMarksTheSessionAndReportsTheLogin)
{
    server->route("GET", UserInfoPath, Reply::json(FullReply));

    // Whoever hears the session flag finds the user already filled in.
    std::vector<std::pair<bool, std::int64_t>> heard;
    // Subscribing delivers the current false with storeId 0 first. The later true must arrive with
    // storeId already 4242, which proves the fields are set before the flag.
    auto observation = global->isInitCompleteSignal().subscribeNext([&](bool flag) { heard.emplace_back(flag, user->storeId()); });

    auto r = receive(user->fetchUserInfo()->execute());
    ASSERT_TRUE(finish(r));
    ASSERT_FALSE(r->error) << r->error->localizedDescription();
    // The command's single value is the reply's data object, compared against the parsed reply.
    EXPECT_EQ(r->values, std::vector<Value> { json(FullReply)["data"] }) << "the whole data object, unchanged";

    EXPECT_EQ(user->operId(), 9000000001);
    EXPECT_EQ(user->storeId(), 4242);
    EXPECT_EQ(user->initStatus(), 0);
    EXPECT_EQ(user->regionId(), 310000);
    EXPECT_TRUE(user->isInfoComplete());
    EXPECT_FALSE(user->isEmailBind());
    EXPECT_TRUE(user->isFirstLogin());
    EXPECT_TRUE(user->isMobileBind());
    EXPECT_EQ(user->mobile(), "13800000000");
    EXPECT_EQ(user->name(), "Li Lei");
    EXPECT_EQ(user->status(), "normal");
    EXPECT_EQ(user->approveStatus(), "2");

    // The session's user id is the store id, not the oper id.
    EXPECT_EQ(global->userId(), 4242);
    EXPECT_TRUE(global->isInitComplete());
    EXPECT_EQ(heard, (std::vector<std::pair<bool, std::int64_t>> { { false, 0 }, { true, 4242 } }));
    observation->dispose();

    auto& reporter = kit::CrashReporter::sharedInstance();
    EXPECT_EQ(reporter.userName(), "13800000000");
    // The reporter's user name is the mobile number, and its identifier is the store id as text.
    EXPECT_EQ(reporter.userIdentifier(), "4242");
    auto keys = reporter.customKeys();
    // The Git Rev key is a fixed prefix followed by the build's setting revision.
    EXPECT_EQ(keys["Git Rev"].asString(), "https://git.tarnbrook.com/mobile/Quintrel/tree/" + global->settingRev());
    EXPECT_EQ(keys["regionId"], Value(310000));
    EXPECT_EQ(keys["operId"], Value(9000000001));
    EXPECT_EQ(keys["storeId"], Value(4242));
    std::vector<std::string> order;
    // Reads the reporter's recorded setObjectForKey calls to check the order in which the keys
    // were set.
    for (auto& record : reporter.records())
        if (record["call"].stringValue() == "setObjectForKey")
            order.push_back(record["key"].stringValue());
    EXPECT_EQ(order, (std::vector<std::string> { "Git Rev", "regionId", "operId", "storeId" }));

    auto& events = kit::Analytics::sharedInstance().events();
    // Exactly one event: a login with method APP and success true.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"].stringValue(), "login");
    EXPECT_EQ(events[0]["method"].stringValue(), "APP");
    EXPECT_EQ(events[0]["success"], Value(true));
    // The device id is the app uuid, a space, then the store id; uuid U with store 4242 gives "U
    // 4242".
    EXPECT_EQ(events[0]["attributes"],
        Value::dictionary({ { "regionId", 310000 }, { "deviceId", global->uuid() + " 4242" } }));
}

TEST_F(QVUserViewModelTest, MissingOrNullEntriesReadAsZeroNoOrNilAndStillCountAsSuccess)
{
    // A first user, then a reply whose user lacks most entries: every field is overwritten.
    server->route("GET", UserInfoPath, Reply::json(FullReply));
    // The full fetch sets every field first, so the zeros checked later show overwriting, not
    // defaults.
    ASSERT_TRUE(finish(receive(user->fetchUserInfo()->execute())));
    std::vector<bool> flags;
    // Subscribed after the first fetch, so its first value is the current true.
    auto observation = global->isInitCompleteSignal().subscribeNext([&](bool flag) { flags.push_back(flag); });

    const char* const sparse[] = {
        R"({"data":{"code":200,"user":{"storeId":null,"mobile":null,"isInfoComplete":null,"regionId":"12"}}})",
        R"({"data":{"code":200}})",
        // A store id that is not a JSON number counts as missing, as at login.
        R"({"data":{"code":200,"user":{"storeId":true}}})",
        R"({"data":{"code":200,"user":{"storeId":"4242"}}})",
    };
    for (auto body : sparse) {
        SCOPED_TRACE(body);
        server->route("GET", UserInfoPath, Reply::json(body));
        auto r = receive(user->fetchUserInfo()->execute());
        ASSERT_TRUE(finish(r));
        // Each sparse reply still succeeds, sets the session's user id to 0 and keeps the init
        // flag true.
        EXPECT_FALSE(r->error);
        EXPECT_EQ(user->storeId(), 0);
        EXPECT_EQ(user->operId(), 0);
        EXPECT_EQ(user->initStatus(), 0);
        EXPECT_FALSE(user->isInfoComplete());
        EXPECT_FALSE(user->isMobileBind());
        EXPECT_EQ(user->mobile(), std::nullopt);
        EXPECT_EQ(user->name(), std::nullopt);
        EXPECT_EQ(user->approveStatus(), std::nullopt);
        EXPECT_EQ(global->userId(), 0);
        EXPECT_TRUE(global->isInitComplete());
    }
    EXPECT_EQ(user->regionId(), 0) << "the last reply had no region";
    EXPECT_EQ(flags, (std::vector<bool> { true, true, true, true, true })) << "current value, then one YES per success";
    observation->dispose();
}

TEST_F(QVUserViewModelTest, TheFetchTimesOutAtFifteenSecondsAndALateReplyChangesNothing)
{
    // hold lets the request arrive but keeps its reply back until release.
    auto gate = server->hold("GET", UserInfoPath, Reply::json(FullReply));
    std::vector<fnd::Error> errors;
    auto command = user->fetchUserInfo();
    // The command's error stream must carry the timeout exactly once.
    auto errorsSubscription = command->errors().subscribeNext([&](const fnd::Error& e) { errors.push_back(e); });

    auto r = receive(command->execute());
    ASSERT_TRUE(gate->waitForArrival());
    // Just under 15 s the execution is still running.
    advance(14.999);
    EXPECT_FALSE(r->ended());
    EXPECT_TRUE(command->isExecuting());

    // A second execute while the first runs fails at once with the not-enabled error.
    auto second = receive(command->execute());
    ASSERT_TRUE(second->error);
    EXPECT_TRUE(rx::isCommandNotEnabledError(*second->error)) << "one execution at a time";

    // The last millisecond reaches 15 s and ends the first execution with a timeout.
    advance(0.001);
    ASSERT_TRUE(r->ended());
    ASSERT_TRUE(r->error);
    EXPECT_TRUE(rx::isTimeoutError(*r->error));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(rx::isTimeoutError(errors[0]));

    // A reply released after the timeout must add no value and write nothing.
    gate->release();
    drain();
    EXPECT_TRUE(r->values.empty());
    expectNothingWritten();
    errorsSubscription->dispose();
}

TEST_F(QVUserViewModelTest, TheTimeoutCoversTheSilentReloginAndTheRepeatedRequest)
{
    // Signed in, so the 401 below leads to a re-login.
    signIn("13800000000", "secret-1");
    // Two rounds: the re-login is answered at 10 s, inside the limit, or at 15 s, when the timeout
    // fires first.
    for (bool loginInTime : { true, false }) {
        SCOPED_TRACE(loginInTime ? "re-login within 15 s" : "re-login too slow");
        user = QVUserViewModel::create();
        // A fresh model and a cleared flag for each round, so round two cannot see round one's
        // results.
        global->setIsInitComplete(false);
        auto calls = std::make_shared<std::atomic<int>>(0);
        // The first call gets 401 and every later one the full reply; the counter is shared across
        // copies of the handler.
        server->route("GET", UserInfoPath, [calls](const LoopbackServer::Request&) {
            return ++*calls == 1 ? Reply::json("{}", 401) : Reply::json(FullReply);
        });
        // Holding the token request lets the case decide when the re-login answers; its reply sets
        // a SESSION cookie.
        auto login = server->hold("POST", "/api/auth/token", Reply::json(R"({"data":{"code":200}})").setCookie("SESSION", "s-1"));

        auto r = receive(user->fetchUserInfo()->execute());
        auto started = clock->now();
        // The 401 comes back to the main loop, which then starts the re-login.
        ASSERT_TRUE(runUntil([&] {
            for (auto& task : manager->session()->tasks())
                if (task->originalRequest().URL.ends_with("/api/auth/token"))
                    return true;
            return false;
        }));
        ASSERT_TRUE(login->waitForArrival());
        // The re-login must have started within 1 s, so the offsets below are measured from nearly
        // the execute itself.
        ASSERT_LT(clock->now() - started, 1);
        // Moves virtual time to 10 or 15 s after the start, whatever has already passed.
        advance(started + (loginInTime ? 10 : 15) - clock->now());
        if (loginInTime) {
            login->release();
            // After the release the repeated request gets the full reply, and the fetch ends well
            // inside the timeout.
            ASSERT_TRUE(finish(r));
            EXPECT_FALSE(r->error) << r->error->localizedDescription();
            EXPECT_EQ(user->storeId(), 4242);
            EXPECT_TRUE(global->isInitComplete());
        } else {
            // At 15 s the timeout has already ended the fetch, before the re-login was answered.
            ASSERT_TRUE(r->error);
            EXPECT_TRUE(rx::isTimeoutError(*r->error));
            login->release();
            drain();
            EXPECT_EQ(user->storeId(), 0) << "the repeated request's reply is not listened to";
            EXPECT_FALSE(global->isInitComplete());
        }
        // Finishes leftover work before the next round.
        drain();
    }
}

TEST_F(QVUserViewModelTest, ServerAndTransportErrorsPassThroughAndWriteNothing)
{
    server->route("GET", UserInfoPath, Reply::json(R"({"data":{"code":500,"desc":"系统繁忙"}})"));
    auto r = receive(user->fetchUserInfo()->execute());
    ASSERT_TRUE(finish(r));
    ASSERT_TRUE(r->error);
    // Server codes come through as errors in the server domain, with the reply's desc as the
    // description.
    EXPECT_EQ(r->error->domain(), kQVServerDomain);
    EXPECT_EQ(r->error->code(), 500);
    EXPECT_EQ(r->error->localizedDescription(), "系统繁忙");
    expectNothingWritten();

    // drop makes the request fail in transport, and that failure must not be reported as a
    // timeout.
    server->drop("GET", UserInfoPath);
    r = receive(user->fetchUserInfo()->execute());
    ASSERT_TRUE(finish(r));
    ASSERT_TRUE(r->error);
    EXPECT_FALSE(rx::isTimeoutError(*r->error));
    expectNothingWritten();

    // The Command works again after failures.
    server->route("GET", UserInfoPath, Reply::json(FullReply));
    r = receive(user->fetchUserInfo()->execute());
    ASSERT_TRUE(finish(r));
    EXPECT_FALSE(r->error);
    EXPECT_EQ(user->storeId(), 4242);
}

TEST_F(QVUserViewModelTest, FieldsAreDeclaredPropertiesThatOtherFlowsSetByKey)
{
    // The fields are set by key from a dictionary.
    auto filled = QVBaseViewModel::initWithInfo<QVUserViewModel>(
        json(R"({"storeId":77,"mobile":"13900000000","isInfoComplete":true,"initStatus":3})"));
    EXPECT_EQ(filled->storeId(), 77);
    EXPECT_EQ(filled->mobile(), "13900000000");
    EXPECT_TRUE(filled->isInfoComplete());
    EXPECT_EQ(filled->initStatus(), 3);

    std::vector<std::int64_t> seen;
    // The signal sends the current 77 on subscription, then 78 after the keyed set.
    auto observation = filled->storeIdSignal().subscribeNext([&](std::int64_t id) { seen.push_back(id); });
    // Returns true for a key the model declares.
    EXPECT_TRUE(fnd::setValueForKey(*filled, "storeId", 78));
    EXPECT_EQ(seen, (std::vector<std::int64_t> { 77, 78 }));
    observation->dispose();
}

}
