/*
 * Tests the analytics and crash-reporter singletons. Each keeps what it is given in memory and
 * appends one JSON line per accepted call to its own file under the data directory's Reports
 * folder. The tests read those files back and check that entries match memory, that the analytics
 * file is readable and writable by its owner only, and that values under secret-looking keys never
 * appear in memory or on disk, at any depth and inside error objects. The fixture resets both
 * singletons and deletes both log files first, so line counts start from zero.
 */
#include "platform/foundation/DataDirectory.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/CrashReporter.h"
#include "platform/kit/detail/ReportLog.h"
#include "platform/foundation/Error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

std::string reportFile(const char* name)
{
    return fnd::DataDirectory::path() + "/Reports/" + name;
}

// Parses each line of the file as one JSON value. A line that fails to parse fails the test and is
// skipped, so the count shows only well-formed lines.
std::vector<fnd::Value> readLines(const std::string& path)
{
    std::vector<fnd::Value> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        auto value = fnd::Value::parseJson(line);
        EXPECT_TRUE(value.has_value()) << line;
        if (value)
            lines.push_back(*value);
    }
    return lines;
}

// Reads the whole file as raw text, so a secret can be searched for anywhere in it, whatever its
// structure.
std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    return { std::istreambuf_iterator<char>(in), {} };
}

class ReporterTest : public ::testing::Test {
protected:
    // Both resets and both file removals run before each test; without the removals, lines written
    // by earlier tests would break the exact counts.
    void SetUp() override
    {
        kit::Analytics::sharedInstance().resetForTesting();
        kit::CrashReporter::sharedInstance().resetForTesting();
        std::filesystem::remove(reportFile(kit::Analytics::LogFileName));
        std::filesystem::remove(reportFile(kit::CrashReporter::LogFileName));
    }
};

}

TEST_F(ReporterTest, AnalyticsEventsAreKeptInMemoryAndLoggedAsOneOwnerOnlyJsonLineEach)
{
    auto& analytics = kit::Analytics::sharedInstance();
    analytics.logLogin("APP", true, fnd::Value::dictionary({ { "regionId", 310 }, { "deviceId", "uuid-1 42" } }));
    analytics.logContentView("首页");
    analytics.logAddToCart(12.5, "CNY", "牛奶", "goods", "g-9");

    ASSERT_EQ(analytics.events().size(), 3u);
    const auto& login = analytics.events()[0];
    EXPECT_EQ(login["event"].stringValue(), "login");
    EXPECT_EQ(login["method"].stringValue(), "APP");
    EXPECT_EQ(login["success"].asBool(), true);
    EXPECT_EQ(login["attributes"]["regionId"].asInteger(), 310);
    EXPECT_EQ(login["attributes"]["deviceId"].stringValue(), "uuid-1 42");
    EXPECT_EQ(analytics.events()[1]["name"].stringValue(), "首页");
    // A content view logged without a type has no "type" entry, not an empty string.
    EXPECT_FALSE(analytics.events()[1]["type"].asString().has_value());
    EXPECT_EQ(analytics.events()[2]["price"].asNumber(), 12.5);
    EXPECT_EQ(analytics.events()[2]["id"].stringValue(), "g-9");

    auto path = reportFile(kit::Analytics::LogFileName);
    auto lines = readLines(path);
    ASSERT_EQ(lines.size(), 3u);
    // The logged line equals the in-memory event, so the file and memory hold the same data.
    EXPECT_EQ(lines[0], login);
    EXPECT_EQ(lines[2]["event"].stringValue(), "addToCart");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Masked to the permission bits, 0600 means only the owner can read or write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ReporterTest, SecretLookingAttributesNeverReachMemoryOrTheLog)
{
    auto& analytics = kit::Analytics::sharedInstance();
    auto attributes = fnd::Value::dictionary({
        { "password", "hunter2-a" },
        { "passwd", "hunter2-b" },
        { "newPwd", "hunter2-c" },
        { "loginPass", "hunter2-d" },
        { "Cookie", "sid=hunter2-e" },
        { "access_token", "hunter2-f" },
        { "Authorization", "Bearer hunter2-g" },
        { "body", "hunter2-h" },
        { "nested", fnd::Value::dictionary({ { "refreshToken", "hunter2-i" }, { "page", 2 } }) },
        { "query", "milk" },
    });
    analytics.logSearch("milk", attributes);
    analytics.logCustomEvent("checkout", attributes);

    for (const auto& event : analytics.events()) {
        // Every secret key is dropped, including "body" and a token nested one level down; only
        // the nested dictionary and the plain query key survive.
        EXPECT_EQ(event["attributes"].keys(), (std::vector<std::string> { "nested", "query" }));
        EXPECT_EQ(event["attributes"]["nested"].keys(), std::vector<std::string> { "page" });
    }
    auto logged = fileText(reportFile(kit::Analytics::LogFileName));
    EXPECT_NE(logged.find("milk"), std::string::npos);
    // Searching the raw file text catches a secret that slipped through in any form, not only as a
    // dictionary value.
    EXPECT_EQ(logged.find("hunter2"), std::string::npos) << logged;
}

TEST_F(ReporterTest, CrashReporterLabelsReportsAndDropsSecretKeys)
{
    auto& reporter = kit::CrashReporter::sharedInstance();
    reporter.start();
    // Calling start a second time is ignored, so the log below holds a single start line.
    reporter.start();
    reporter.setUserName("13800000000");
    reporter.setUserIdentifier("42");
    reporter.setObjectForKey("https://code.example/tree/abc", "Git Rev");
    reporter.setObjectForKey(310, "regionId");
    reporter.setObjectForKey("hunter2", "loginPass");
    reporter.setObjectForKey("sid=hunter2", "cookie");
    reporter.setObjectForKey(fnd::Value::dictionary({ { "token", "hunter2" }, { "shop", 7 } }), "context");

    EXPECT_TRUE(reporter.isStarted());
    EXPECT_EQ(reporter.userName(), "13800000000");
    EXPECT_EQ(reporter.userIdentifier(), "42");
    // Only the plain keys remain; "loginPass", "cookie", and the token inside "context" were
    // refused.
    EXPECT_EQ(reporter.customKeys().keys(), (std::vector<std::string> { "Git Rev", "context", "regionId" }));
    EXPECT_EQ(reporter.customKeys()["context"], fnd::Value::dictionary({ { "shop", 7 } }));

    auto lines = readLines(reportFile(kit::CrashReporter::LogFileName));
    // Line order follows call order: the start at 0, user name at 1, user id at 2, then the first
    // accepted key at 3.
    ASSERT_EQ(lines.size(), 6u); // one start, two users, three accepted keys
    EXPECT_EQ(lines[0]["call"].stringValue(), "start");
    EXPECT_EQ(lines[1]["value"].stringValue(), "13800000000");
    EXPECT_EQ(lines[3]["key"].stringValue(), "Git Rev");
    EXPECT_EQ(fileText(reportFile(kit::CrashReporter::LogFileName)).find("hunter2"), std::string::npos);
}

TEST(SecretKeys, NamesOfSecretsAreKnownInEverySpelling)
{
    const char* secrets[] = { "password", "newPassword", "PASSWD", "pwd", "loginPass", "pass", "Cookie", "Set-Cookie",
        "access_token", "refreshToken", "Authorization", "auth", "X-Auth-Token", "authCode", "body", "requestBody", "secret",
        "clientSecret", "app_secret", "sessionId", "session", "JSESSIONID", "session_key", "sid", "apiKey", "api_key", "APIKey",
        "X-Api-Key", "appKey", "accessKey", "privateKey", "private_key", "sign", "signature", "reqSign", "smsCode", "sms_code",
        "captcha", "captchaCode", "verifyCode", "verificationCode", "checkCode", "vcode", "otp", "pin", "credential",
        "credentials", "passphrase", "passcode", "PASSCODE", "userPasscode", "pass_code", "login_passwd", "adminpass",
        "myPass2", "passKey" };
    for (const char* key : secrets)
        EXPECT_TRUE(kit::detail::looksLikeSecretKey(key)) << key;
    // These keys contain parts of secret names, such as "pass", "sign", "code" or "session", but
    // must not match, so a bare substring test would fail here.
    const char* plain[] = { "regionId", "deviceId", "query", "page", "code", "errorCode", "goodsCode", "author", "designer",
        "signal", "passenger", "compass", "keyword", "sessions", "shopId", "NetStatusCode", "NSLocalizedDescription",
        "NSErrorFailingURLStringKey", "spinner", "passengerCount", "compassHeading", "bypassCache", "passport", "testsPassed",
        "passage" };
    for (const char* key : plain)
        EXPECT_FALSE(kit::detail::looksLikeSecretKey(key)) << key;
}

TEST_F(ReporterTest, ErrorsLoseTheirSecretsAndTheReplyTheyCarry)
{
    std::string login = R"({"loginName":"13800000000","loginPass":"hunter2-a"})";
    // The underlying error's token must be removed even though it sits one error deeper.
    fnd::Value underlying = fnd::Error("NSURLErrorDomain", -1011,
        fnd::Value::dictionary({ { "token", "hunter2-b" }, { "reason", "refused" } }));
    fnd::Value error = fnd::Error("NSURLErrorDomain", -1011,
        fnd::Value::dictionary({
            { fnd::NSLocalizedDescriptionKey, "Request failed: internal server error (500)" },
            { "NetStatusCode", 500 },
            { "NetFailingURLResponseData", fnd::Bytes(login.begin(), login.end()) },
            { "sessionId", "hunter2-c" },
            { "detail", fnd::Value::dictionary({ { "apiKey", "hunter2-d" }, { "step", "login" } }) },
            { "NSUnderlyingError", underlying },
            { "history", fnd::Value::array({ fnd::Error("d", 1, fnd::Value::dictionary({ { "smsCode", "hunter2-e" } })) }) },
        }));

    auto& reporter = kit::CrashReporter::sharedInstance();
    reporter.setObjectForKey(error, "lastError");
    kit::Analytics::sharedInstance().logCustomEvent("failure", fnd::Value::dictionary({ { "errors", fnd::Value::array({ error }) } }));

    auto kept = reporter.customKeys()["lastError"].asError();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->domain(), "NSURLErrorDomain");
    EXPECT_EQ(kept->code(), -1011);
    // Kept are the readable description, the status code, and the scrubbed nested values; the
    // session id and the raw response data, which carries a login body, are gone.
    EXPECT_EQ(kept->userInfo().keys(),
        (std::vector<std::string> { "NSLocalizedDescription", "NSUnderlyingError", "NetStatusCode", "detail", "history" }));
    EXPECT_EQ(kept->userInfo()["detail"], fnd::Value::dictionary({ { "step", "login" } }));
    EXPECT_EQ(kept->userInfo()["NSUnderlyingError"].asError()->userInfo(), fnd::Value::dictionary({ { "reason", "refused" } }));
    // Analytics scrubs an error inside an array the same way, so its copy equals the crash
    // reporter's.
    EXPECT_EQ(kit::Analytics::sharedInstance().events()[0]["attributes"]["errors"][0], reporter.customKeys()["lastError"]);

    for (const char* file : { kit::CrashReporter::LogFileName, kit::Analytics::LogFileName }) {
        auto logged = fileText(reportFile(file));
        EXPECT_NE(logged.find("internal server error"), std::string::npos) << file;
        EXPECT_EQ(logged.find("hunter2"), std::string::npos) << logged;
        EXPECT_EQ(logged.find("NetFailingURLResponseData"), std::string::npos) << logged;
    }
}
