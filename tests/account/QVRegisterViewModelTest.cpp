/*
 * Exercises the registration view model against a loopback API server. Each test fills the form
 * through setters, runs one of the model's commands, then checks the recorded requests, the
 * keychain, the registry user, the global session object and the analytics and crash logs. The
 * SMS-code hold lives in static state shared by every model instance, so it is reset around each
 * test and wherever a test needs its next code request to reach the server. fill leaves the form
 * valid for the default sign-up type, and run fails the test when a command's signal never
 * finishes.
 */
#include "account/QVRegisterViewModel.h"

#include "account/QVUserViewModel.h"
#include "core/QVKeyChainManager.h"
#include "net/QVSearchService.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/CrashReporter.h"
#include "tests/net/ApiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

// Minimal success envelope, routed for every code, password and invite path so those commands
// succeed unless a test reroutes them.
const char* const Accepted = R"({"data":{"code":200}})";
// Sign-up reply whose user fields are checked one by one after a sign-up; its storeId 515 is also
// expected to become the session's userId.
const char* const SignUpReply = R"({"data":{"code":200,"user":{"initStatus":1,"isEmailBind":false,"isFirstLogin":true,
    "isMobileBind":true,"isInfoComplete":false,"mobile":"13700000000","loginName":"13700000000","operId":9000000002,
    "status":"normal","storeId":515,"regionId":310000,"approveStatus":"1"}}})";

// Reads the saved password for userName under kPasswordKey; nullopt means the keychain holds
// nothing for that account.
std::optional<std::string> keychainPassword(const std::string& userName)
{
    return QVKeyChainManager::valueForkey(userName, kPasswordKey);
}

class QVRegisterViewModelTest : public ApiFixture {
protected:
    // Clears the static SMS hold and the analytics and crash singletons, then registers a fresh
    // user, before the model is created, so no state from an earlier test reaches it.
    void SetUp() override
    {
        ApiFixture::SetUp();
        QVRegisterViewModel::resetSMSCodeHoldForTesting();
        kit::Analytics::sharedInstance().resetForTesting();
        kit::CrashReporter::sharedInstance().resetForTesting();
        user = QVUserViewModel::create();
        QVUserViewModel::setRegistryUser(user);
        // Every code, password and invite endpoint answers with the plain envelope; only
        // /api/register returns a user payload.
        for (auto path : { "/api/register/sms", "/api/auth/pwdsms", "/api/auth/password", "/api/store/invited/AB12" })
            server->route("POST", path, Reply::json(Accepted));
        server->route("POST", "/api/register", Reply::json(SignUpReply));
        model = QVRegisterViewModel::create();
    }
    // Releases in the reverse order of SetUp, model first and the registry user before the shared
    // singletons and the server fixture.
    void TearDown() override
    {
        model.reset();
        QVUserViewModel::setRegistryUser(nullptr);
        user.reset();
        QVRegisterViewModel::resetSMSCodeHoldForTesting();
        kit::Analytics::sharedInstance().resetForTesting();
        kit::CrashReporter::sharedInstance().resetForTesting();
        ApiFixture::TearDown();
    }

    // Valid defaults: 'abc123' is six UTF-16 units, inside the 6-15 rule, and the confirmation
    // matches, so setPasswordCommand is enabled.
    void fill(const char* password = "abc123")
    {
        model->setMobile(std::string("13700000000"));
        model->setCaptcha(std::string("8642"));
        model->setPassword(std::string(password));
        model->setConfirmPasswd(std::string(password));
    }

    // Executes the command with an empty Value and collects what its signal emits; a command that
    // never finishes is a non-fatal failure and the partial result is still returned.
    std::shared_ptr<Received> run(const std::shared_ptr<QVRegisterViewModel::FormCommand>& command)
    {
        auto r = receive(command->execute(Value()));
        EXPECT_TRUE(finish(r));
        return r;
    }

    // An unparsable body becomes an empty Value, so the body comparisons just fail.
    static Value body(const LoopbackServer::Request& request) { return Value::parseJson(request.body).value_or(Value()); }

    std::shared_ptr<QVUserViewModel> user;
    std::shared_ptr<QVRegisterViewModel> model;
};

// Nothing is filled yet, so submit, SMS validation and invite are disabled while the code refresh
// is already enabled.
TEST_F(QVRegisterViewModelTest, ANewFormStartsInMainlandChinaAsASignUp)
{
    EXPECT_EQ(model->areaCode(), "86");
    EXPECT_EQ(model->countryDesc(), "中国大陆");
    EXPECT_EQ(model->type(), 0);
    EXPECT_EQ(model->mobile(), std::nullopt);
    EXPECT_EQ(model->password(), std::nullopt);
    EXPECT_FALSE(model->setPasswordCommand()->isEnabled());
    EXPECT_FALSE(model->validSMSCodeCommand()->isEnabled());
    EXPECT_FALSE(model->validInviteCodeCommand()->isEnabled());
    EXPECT_TRUE(model->refreshSMSCodeCommand()->isEnabled());
}

// Lengths count UTF-16 units; the two local checks come in order, the mismatch first.
TEST_F(QVRegisterViewModelTest, EnablingAndLocalChecks)
{
    struct Case {
        const char* captcha;
        const char* password;
        const char* confirm;
        bool enabled;
        const char* failure; // nullptr: submitted
    };
    // Enabling only needs a captcha, a confirmation and a password of at least six units: the
    // 16-letter password and the '12345' confirmation both enable the button, and the length,
    // character and match rules are applied only on submit, sending nothing when they fail.
    // 'abcDEF123456789' at exactly 15 units is the longest accepted password.
    const Case cases[] = {
        { "8642", "12345", "12345", false, nullptr },
        { "8642", "123456", "123456", true, nullptr },
        { "8642", "abcDEF123456789", "abcDEF123456789", true, nullptr },
        { "", "123456", "123456", false, nullptr },
        { "8642", "123456", "", false, nullptr },
        { "8642", "密码密码密", "密码密码密", false, nullptr }, // 15 bytes, five units
        { "8642", "密码密码密码", "密码密码密码", true, "密码必须是6-15位数字或字母组合" },
        { "8642", "12 456", "12 456", true, "密码必须是6-15位数字或字母组合" },
        { "8642", "abcdefghijklmnop", "abcdefghijklmnop", true, "密码必须是6-15位数字或字母组合" },
        { "8642", "123456", "123457", true, "密码不一致, 请重新确认" },
        { "8642", "12 456", "ab cd", true, "密码不一致, 请重新确认" },
        { "8642", "123456", "12345", true, "密码不一致, 请重新确认" },
    };
    // Collects each emitted validity; because only changes are sent, heard.back() stays the
    // current state even when a row does not change it.
    std::vector<bool> heard;
    auto observation = model->validRegisterSignal().subscribeNext([&](bool valid) { heard.push_back(valid); });
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.password) + " / " + c.confirm + " / " + c.captcha);
        // The find-password type makes each enabled row post to /api/auth/password, whose request
        // count separates a local rejection from a sent request.
        model->setType(QVRegisterViewModel::TypeFindPasswd);
        model->setMobile(std::string("13700000000"));
        model->setCaptcha(std::string(c.captcha));
        model->setPassword(std::string(c.password));
        model->setConfirmPasswd(std::string(c.confirm));
        EXPECT_EQ(heard.back(), c.enabled);
        EXPECT_EQ(model->setPasswordCommand()->isEnabled(), c.enabled);
        if (!c.enabled)
            continue;
        // Counted before each run because earlier rows have already posted.
        std::size_t before = server->requestsTo("/api/auth/password").size();
        auto r = run(model->setPasswordCommand());
        // Lets any queued request reach the server before its log is counted.
        drain();
        if (c.failure) {
            ASSERT_TRUE(r->error);
            // Local failures carry kQVLocalDomain, code 0 and the rule's message as their
            // localized description.
            EXPECT_EQ(r->error->domain(), kQVLocalDomain);
            EXPECT_EQ(r->error->code(), 0);
            EXPECT_EQ(r->error->localizedDescription(), c.failure);
            EXPECT_EQ(server->requestsTo("/api/auth/password").size(), before) << "nothing sent";
        } else {
            EXPECT_FALSE(r->error);
            EXPECT_EQ(server->requestsTo("/api/auth/password").size(), before + 1);
        }
    }
    for (std::size_t i = 1; i < heard.size(); ++i)
        EXPECT_NE(heard[i], heard[i - 1]) << "only changes are sent";
    // The closure holds heard by reference, so the subscription is disposed before the vector goes
    // out of scope.
    observation->dispose();
}

TEST_F(QVRegisterViewModelTest, EachTypeUsesItsEndpoints)
{
    struct Case {
        std::int32_t type;
        const char* codePath;
        const char* submitPath;
        bool sendsMobile;
    };
    const Case cases[] = {
        { QVRegisterViewModel::TypeRegister, "/api/register/sms", "/api/register", true },
        { QVRegisterViewModel::TypeFindPasswd, "/api/auth/pwdsms", "/api/auth/password", true },
        { QVRegisterViewModel::TypeSetPasswd, "/api/auth/pwdsms", "/api/auth/password", false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.type);
        // A new model and a cleared hold for each row, so the previous row's code request does not
        // hold back this one.
        QVRegisterViewModel::resetSMSCodeHoldForTesting();
        model = QVRegisterViewModel::create();
        model->setType(c.type);
        fill();
        // Area code 852 is set after fill so the code bodies can be seen to carry it while the
        // submit body must not.
        model->setAreaCode(std::string("852"));
        std::size_t before = server->requests().size();

        EXPECT_FALSE(run(model->validSMSCodeCommand())->error);
        // Without this reset the refresh would be held for sixty seconds and only two requests
        // would arrive instead of three.
        QVRegisterViewModel::resetSMSCodeHoldForTesting();
        EXPECT_FALSE(run(model->refreshSMSCodeCommand())->error);
        auto submitted = run(model->setPasswordCommand());
        ASSERT_FALSE(submitted->error) << submitted->error->localizedDescription();
        drain();

        auto requests = server->requests();
        // Order is fixed: two code requests, then the submission.
        ASSERT_EQ(requests.size(), before + 3);
        for (int i : { 0, 1 }) {
            auto& code = requests[before + i];
            EXPECT_EQ(code.path, c.codePath);
            EXPECT_EQ(body(code), Value::dictionary({ { "mobile", "13700000000" }, { "areaCode", "852" } }));
        }
        auto& submit = requests[before + 2];
        EXPECT_EQ(submit.path, c.submitPath);
        // isWeb is true in every row; mobile is added only for the register and find-password
        // types.
        auto expected = Value::dictionary({ { "password", "abc123" }, { "captcha", "8642" }, { "isWeb", true } });
        if (c.sendsMobile)
            expected.set("mobile", "13700000000");
        EXPECT_EQ(body(submit), expected) << "no area code, and no mobile when setting a password";
    }
}

TEST_F(QVRegisterViewModelTest, TheSignUpCompletionFillsTheSessionAndTheUser)
{
    // Preset values the reply must not overwrite: the init flag stays false, and regionId 7 and
    // approveStatus "2" survive even though the reply carries 310000 and "1".
    global->setIsInitComplete(false);
    user->setRegionId(7);
    user->setApproveStatus(std::string("2"));
    fill("abc123");
    auto r = run(model->setPasswordCommand());
    ASSERT_FALSE(r->error) << r->error->localizedDescription();
    // The command's single value is the reply's data object.
    EXPECT_EQ(r->values, std::vector<Value> { json(SignUpReply)["data"] });

    EXPECT_EQ(global->userName(), "13700000000");
    EXPECT_EQ(keychainPassword("13700000000"), "abc123");
    EXPECT_EQ(user->initStatus(), 1);
    EXPECT_FALSE(user->isEmailBind());
    EXPECT_TRUE(user->isFirstLogin());
    EXPECT_TRUE(user->isMobileBind());
    EXPECT_FALSE(user->isInfoComplete());
    EXPECT_EQ(user->mobile(), "13700000000");
    // The user's name comes from the reply's loginName.
    EXPECT_EQ(user->name(), "13700000000");
    EXPECT_EQ(user->operId(), 9000000002);
    EXPECT_EQ(user->status(), "normal");
    EXPECT_EQ(user->storeId(), 515);
    EXPECT_EQ(user->regionId(), 7) << "untouched";
    EXPECT_EQ(user->approveStatus(), "2") << "untouched";
    // The session userId is taken from storeId 515, not from operId.
    EXPECT_EQ(global->userId(), 515);
    EXPECT_FALSE(global->isInitComplete());
    auto& pushLog = kit::PushClient::shared().log();
    EXPECT_NE(std::find(pushLog.begin(), pushLog.end(), "prepareForReRegistration"), pushLog.end());

    auto& events = kit::Analytics::sharedInstance().events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"].stringValue(), "signUp");
    EXPECT_EQ(events[0]["method"].stringValue(), "APP");
    EXPECT_EQ(events[0]["success"], Value(true));
    // Exactly one signUp event with method APP and success true; null or empty attributes both
    // pass.
    EXPECT_TRUE(events[0]["attributes"].isNull() || events[0]["attributes"].count() == 0);
}

TEST_F(QVRegisterViewModelTest, ASignUpReplyWithoutUserStillSucceeds)
{
    global->setUserId(99);
    user->setStoreId(99);
    user->setName(std::string("old"));
    user->setIsMobileBind(true);
    // Replaces SetUp's route so /api/register answers with the envelope alone.
    server->route("POST", "/api/register", Reply::json(Accepted));
    fill("abc123");
    auto r = run(model->setPasswordCommand());
    ASSERT_FALSE(r->error);
    // A code-200 reply without a user still succeeds but resets the user and the session userId,
    // while the password is still saved to the keychain.
    EXPECT_EQ(user->storeId(), 0);
    EXPECT_EQ(user->name(), std::nullopt);
    EXPECT_FALSE(user->isMobileBind());
    EXPECT_EQ(global->userId(), std::nullopt);
    EXPECT_EQ(keychainPassword("13700000000"), "abc123");
}

TEST_F(QVRegisterViewModelTest, AFailedSignUpKeepsTheNameAndPasswordInMemoryOnly)
{
    // A code-500 reply fails with its desc as the message; the name and password reach the session
    // object but not the keychain, and no analytics event is logged.
    server->route("POST", "/api/register", Reply::json(R"({"data":{"code":500,"desc":"验证码错误"}})"));
    fill("abc123");
    auto r = run(model->setPasswordCommand());
    ASSERT_TRUE(r->error);
    EXPECT_EQ(r->error->localizedDescription(), "验证码错误");
    EXPECT_EQ(global->userName(), "13700000000");
    EXPECT_EQ(global->password(), "abc123");
    EXPECT_EQ(keychainPassword("13700000000"), std::nullopt);
    EXPECT_EQ(user->storeId(), 0);
    EXPECT_TRUE(kit::Analytics::sharedInstance().events().empty());
}

// A found password is kept only for the account it belongs to.
TEST_F(QVRegisterViewModelTest, AFoundPasswordIsKeptOnlyUnderItsOwnNumber)
{
    struct Case {
        const char* storedUser; // nullptr: none
        bool kept;
    };
    // A stored name equal to the form's mobile lets the new password replace 'own-old1'; a
    // different stored name or none leaves it, and the other account's entry stays 'other-old' in
    // every row.
    const Case cases[] = {
        { "13700000000", true },
        { "13900000009", false },
        { nullptr, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.storedUser ? c.storedUser : "no stored user");
        // Each row starts from a cleared session and two seeded keychain entries, so rows do not
        // depend on each other.
        global->cleanUserInfo();
        QVKeyChainManager::saveValue("other-old", "13900000009", kPasswordKey, true);
        QVKeyChainManager::saveValue("own-old1", "13700000000", kPasswordKey, true);
        if (c.storedUser)
            global->setUserName(std::string(c.storedUser));
        model = QVRegisterViewModel::create();
        model->setType(QVRegisterViewModel::TypeFindPasswd);
        fill("new123");
        auto r = run(model->setPasswordCommand());
        ASSERT_FALSE(r->error);
        EXPECT_EQ(keychainPassword("13700000000"), c.kept ? "new123" : "own-old1");
        EXPECT_EQ(keychainPassword("13900000009"), "other-old");
        // When a name was stored, submitting leaves it as it was.
        if (c.storedUser) {
            EXPECT_EQ(global->userName(), c.storedUser);
        }
    }
}

// The hold is keyed on mobile, area code and code kind, and is shared by every model instance.
TEST_F(QVRegisterViewModelTest, ACodeRequestHoldsTheNextOnesForTheSameNumberForSixtySeconds)
{
    model->setMobile(std::string("13700000000"));
    EXPECT_EQ(model->smsCodeSecondsLeft(), 0);
    EXPECT_FALSE(run(model->validSMSCodeCommand())->error);
    EXPECT_EQ(server->requestsTo("/api/register/sms").size(), 1u);
    EXPECT_EQ(model->smsCodeSecondsLeft(), 60);

    // Back and next again, a restarted flow, or an early resend: nothing goes out, all succeed.
    auto again = run(model->validSMSCodeCommand());
    EXPECT_FALSE(again->error);
    EXPECT_EQ(again->completions, 1);
    auto restarted = QVRegisterViewModel::create();
    restarted->setMobile(std::string("13700000000"));
    // 20.5 s in, 39.5 s remain, reported as 40 because the value rounds up.
    advance(20.5);
    EXPECT_EQ(restarted->smsCodeSecondsLeft(), 40) << "rounded up";
    EXPECT_FALSE(run(restarted->validSMSCodeCommand())->error);
    EXPECT_FALSE(run(restarted->refreshSMSCodeCommand())->error);
    drain();
    EXPECT_EQ(server->requestsTo("/api/register/sms").size(), 1u);

    // Another number, another area code or the password kind ask at once.
    restarted->setMobile(std::string("13700000001"));
    // Changing the number drops the seconds left to 0 at once.
    EXPECT_EQ(restarted->smsCodeSecondsLeft(), 0);
    EXPECT_FALSE(run(restarted->validSMSCodeCommand())->error);
    restarted->setMobile(std::string("13700000000"));
    restarted->setAreaCode(std::string("852"));
    EXPECT_FALSE(run(restarted->validSMSCodeCommand())->error);
    restarted->setAreaCode(std::string("86"));
    restarted->setType(QVRegisterViewModel::TypeFindPasswd);
    EXPECT_FALSE(run(restarted->validSMSCodeCommand())->error);
    drain();
    // The first request plus the 13700000001 and 852 requests make 3 on the register path; the
    // find-password kind went to /api/auth/pwdsms.
    EXPECT_EQ(server->requestsTo("/api/register/sms").size(), 3u);
    EXPECT_EQ(server->requestsTo("/api/auth/pwdsms").size(), 1u);

    // Sixty seconds after the first request the resend asks again, and holds anew.
    advance(39.25);
    // 20.5 + 39.25 = 59.75 s elapsed leaves 0.25 s, rounded up to 1; another 0.25 s reaches
    // exactly 60 s and the hold ends.
    EXPECT_EQ(model->smsCodeSecondsLeft(), 1);
    advance(0.25);
    EXPECT_EQ(model->smsCodeSecondsLeft(), 0);
    EXPECT_FALSE(run(model->refreshSMSCodeCommand())->error);
    drain();
    EXPECT_EQ(server->requestsTo("/api/register/sms").size(), 4u);
    // The new request restarts the hold at 60.
    EXPECT_EQ(model->smsCodeSecondsLeft(), 60);
}

// A failed code request starts no hold, so the next attempt for the same number goes out at once
// and two requests arrive.
TEST_F(QVRegisterViewModelTest, AFailedCodeRequestHoldsNothing)
{
    server->route("POST", "/api/register/sms", Reply::json(R"({"data":{"code":500,"desc":"手机号已注册"}})"));
    model->setMobile(std::string("13700000000"));
    auto r = run(model->validSMSCodeCommand());
    ASSERT_TRUE(r->error);
    EXPECT_EQ(r->error->localizedDescription(), "手机号已注册");
    EXPECT_EQ(model->smsCodeSecondsLeft(), 0);
    // Only the request count matters here, so the result is ignored.
    run(model->validSMSCodeCommand());
    drain();
    EXPECT_EQ(server->requestsTo("/api/register/sms").size(), 2u);
}

// The invite command needs a non-empty code and posts to a path with the code appended.
TEST_F(QVRegisterViewModelTest, TheInviteCodeBindsASupplier)
{
    EXPECT_FALSE(model->validInviteCodeCommand()->isEnabled());
    model->setInviteCode(std::string(""));
    EXPECT_FALSE(model->validInviteCodeCommand()->isEnabled());
    model->setInviteCode(std::string("AB12"));
    EXPECT_TRUE(model->validInviteCodeCommand()->isEnabled());
    auto r = run(model->validInviteCodeCommand());
    EXPECT_FALSE(r->error);
    auto posts = server->requestsTo("/api/store/invited/AB12");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
}

// convertToDic keeps the mobile but leaves out password, confirmation and captcha, and neither
// secret appears anywhere in its dump; after a sign-up no analytics event carries them and no
// crash record carries the password.
TEST_F(QVRegisterViewModelTest, SecretsStayOutOfTheModelsDictionaryAndTheReports)
{
    fill("abc123");
    auto dictionary = model->convertToDic();
    EXPECT_FALSE(dictionary.contains("password"));
    EXPECT_FALSE(dictionary.contains("confirmPasswd"));
    EXPECT_FALSE(dictionary.contains("captcha"));
    EXPECT_EQ(dictionary["mobile"], Value("13700000000"));
    EXPECT_EQ(dictionary.dump().find("abc123"), std::string::npos);
    EXPECT_EQ(dictionary.dump().find("8642"), std::string::npos);

    ASSERT_FALSE(run(model->setPasswordCommand())->error);
    for (auto& event : kit::Analytics::sharedInstance().events()) {
        EXPECT_EQ(event.dump().find("abc123"), std::string::npos);
        EXPECT_EQ(event.dump().find("8642"), std::string::npos);
    }
    for (auto& record : kit::CrashReporter::sharedInstance().records())
        EXPECT_EQ(record.dump().find("abc123"), std::string::npos);
}

}
