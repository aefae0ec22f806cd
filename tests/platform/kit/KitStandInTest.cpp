#include "platform/dispatch/RunLoop.h"
#include "platform/kit/Device.h"
#include "platform/kit/PushClient.h"
#include "tests/support/VirtualClockFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

class KitStandInTest : public VirtualClockFixture {
protected:
    void TearDown() override
    {
        kit::PushClient::shared().resetForTesting();
        kit::Device::current().resetForTesting();
        VirtualClockFixture::TearDown();
    }
};

using State = kit::PushClient::RegistrationState;

}

TEST_F(KitStandInTest, TheDeviceHasNoVendorIdentifierUntilATestGivesOne)
{
    auto& device = kit::Device::current();
    EXPECT_FALSE(device.identifierForVendor());
    device.setIdentifierForVendor("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(device.identifierForVendor(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    device.resetForTesting();
    EXPECT_FALSE(device.identifierForVendor());
}

TEST_F(KitStandInTest, ThePushClientAnswersPreparationsLaterWithItsStateAtThatTime)
{
    auto& push = kit::PushClient::shared();
    std::vector<State> answers;
    auto record = [&](State s) { answers.push_back(s); };

    // The start arguments only need to show up in the log; the test checks that they are recorded,
    // not what they mean.
    push.start(2200123456u, "A1B2C3D4E5F6");
    push.setAccount("13800000000");
    push.prepareForReRegistration(record);
    push.unregisterDevice();
    // Nothing has answered yet, so the answer must be queued on the main loop rather than given
    // inside the call.
    EXPECT_TRUE(answers.empty()) << "answered on a later turn of the main loop";
    dispatch::RunLoop::main().runUntilIdle();
    // The answer reflects the unregistered state that was current when the loop ran.
    EXPECT_EQ(answers, std::vector<State> { State::Unregistered });

    // The token bytes are logged as lowercase hex, so {0x0a, 0xff} becomes "0aff" in the log
    // checked below.
    push.registerDeviceToken({ 0x0a, 0xff });
    push.prepareForReRegistration(record);
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(answers, (std::vector<State> { State::Unregistered, State::Registered }));
    EXPECT_EQ(push.log(), (std::vector<std::string> { "start 2200123456", "setAccount 13800000000", "prepareForReRegistration",
                              "unregisterDevice", "registerDeviceToken 0aff", "prepareForReRegistration" }));

    // A preparation still queued when the client is reset is dropped.
    push.prepareForReRegistration(record);
    // Resetting clears the log and the started flag, and also drops the preparation still queued,
    // so the later runUntilIdle adds no third answer.
    push.resetForTesting();
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_TRUE(push.log().empty());
    EXPECT_FALSE(push.isStarted());
}

TEST_F(KitStandInTest, APreparationQueuedByAClientThatIsGoneNeverAnswers)
{
    std::vector<State> answers;
    {
        // The client is destroyed at the end of this block while its answer is still queued on the
        // main loop.
        auto client = std::make_unique<kit::PushClient>();
        client->unregisterDevice();
        client->prepareForReRegistration([&](State s) { answers.push_back(s); });
    }
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(answers.empty());

    // The shared client still answers its own.
    kit::PushClient::shared().prepareForReRegistration([&](State s) { answers.push_back(s); });
    dispatch::RunLoop::main().runUntilIdle();
    EXPECT_EQ(answers, std::vector<State> { State::Registered });
}
