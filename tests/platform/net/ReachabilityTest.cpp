/*
 * Tests that Reachability reports status changes through its handler on the main loop, first with
 * forced statuses polled on virtual time, then with the real check on the loopback host. Also
 * tests that DefaultHeaders builds Accept-Language from the locale variables and builds a
 * User-Agent from the application name, version and screen scale.
 */
#include "platform/net/DefaultHeaders.h"
#include "platform/net/Reachability.h"
#include "tests/support/VirtualClockFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

using net::Reachability;
using Status = Reachability::Status;

namespace {

class ReachabilityTest : public VirtualClockFixture {
protected:
    // The forced status is global, so it is cleared after every test.
    void TearDown() override
    {
        Reachability::setForcedStatus(std::nullopt);
        VirtualClockFixture::TearDown();
    }
};

TEST_F(ReachabilityTest, ChangesAreToldOnTheMainLoopWhileMonitoring)
{
    Reachability::setForcedStatus(Status::NotReachable);
    auto monitor = Reachability::create("https://api.example.com/base");
    EXPECT_EQ(monitor->host(), "api.example.com");
    std::vector<Status> seen;
    monitor->setStatusChangeHandler([&](Status s) { seen.push_back(s); });
    monitor->startMonitoring();
    // Until the main loop runs the first check, the status is Unknown and the handler has not been
    // called.
    EXPECT_EQ(monitor->status(), Status::Unknown);
    EXPECT_TRUE(seen.empty()) << "the first check comes on the main loop";
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(seen, std::vector<Status> { Status::NotReachable });

    Reachability::setForcedStatus(Status::ReachableViaWiFi);
    dispatch::RunLoop::main().runUntilIdle();
    // Three poll intervals are enough for at least one poll to see the new forced status.
    advance(Reachability::pollInterval() * 3);
    EXPECT_EQ(seen, (std::vector<Status> { Status::NotReachable, Status::ReachableViaWiFi }));
    EXPECT_TRUE(monitor->isReachable());

    // After stopping, no poll reports the later change, so seen keeps two entries.
    monitor->stopMonitoring();
    Reachability::setForcedStatus(Status::NotReachable);
    advance(Reachability::pollInterval() * 3);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ReachabilityTest, TheRealCheckFindsALoopbackHostReachable)
{
    auto monitor = Reachability::create("127.0.0.1");
    std::vector<Status> seen;
    monitor->setStatusChangeHandler([&](Status s) { seen.push_back(s); });
    monitor->startMonitoring();
    dispatch::RunLoop::main().runUntilIdle();
    // The loopback interface is up wherever these tests run.
    ASSERT_EQ(seen, std::vector<Status> { Status::ReachableViaWiFi });
    EXPECT_EQ(Reachability::currentStatus("localhost"), Status::ReachableViaWiFi);
}

// Restores an environment variable when it goes out of scope.
class ScopedVariable {
public:
    // Saves any current value, then sets the variable, or unsets it when value is null.
    ScopedVariable(const char* name, const char* value)
        : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedVariable() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }

private:
    // Only the pointer is kept, so the name must outlive the object; every name here is a string
    // literal.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(DefaultHeadersTest, AcceptLanguageListsUpToSixPreferredLanguagesWithFallingQuality)
{
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lang;
        const char* header;
    };
    const Case cases[] = {
        { "zh_CN.UTF-8:en_US:en", nullptr, "de_DE.UTF-8", "zh-CN;q=1, en-US;q=0.9, en;q=0.8" },
        { "a:b:c:d:e:f:g:h", nullptr, nullptr, "a;q=1, b;q=0.9, c;q=0.8, d;q=0.7, e;q=0.6, f;q=0.5" },
        { nullptr, nullptr, "zh_TW.UTF-8@stroke", "zh-TW;q=1" },
        { "", "fr_FR", "de_DE", "fr-FR;q=1" },
        { nullptr, nullptr, "C", "en;q=1" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.header);
        // LC_MESSAGES is unset in every case, so only LANGUAGE, LC_ALL and LANG matter. Traced:
        // "zh_CN.UTF-8:en_US:en" loses the codeset, turns underscores into hyphens and gets q=1,
        // 0.9 and 0.8. Eight entries keep only the first six. An empty LANGUAGE falls back to
        // LC_ALL ahead of LANG. The @stroke modifier is dropped, and "C" gives en.
        ScopedVariable language("LANGUAGE", c.language), all("LC_ALL", c.lcAll), messages("LC_MESSAGES", nullptr), lang("LANG", c.lang);
        EXPECT_EQ(net::DefaultHeaders::acceptLanguage(), c.header);
    }
}

TEST(DefaultHeadersTest, UserAgentNamesTheApplicationAndThisMachineInASCII)
{
    // The non-ASCII bytes in the name are expected to be dropped, giving Cratemill, and scale 3
    // prints as 3.00.
    net::DefaultHeaders::setApplication("Crate\xE7\x89\xA9mill", "2.4.1");
    net::DefaultHeaders::setScreenScale(3);
    EXPECT_THAT(net::DefaultHeaders::userAgent(), testing::MatchesRegex(R"(Cratemill/2\.4\.1 \([A-Za-z0-9_]+; Linux [^;()]+; Scale/3\.00\))"));
    // DefaultHeaders is global, so the values are put back for later tests.
    net::DefaultHeaders::setApplication("Cratemill", "1.0");
    net::DefaultHeaders::setScreenScale(2);
}

}
