/*
 * Tests GstCameraSource, the pipeline-driven camera that feeds the shared CaptureDevice. A source
 * is either pushed frames by the test or opened on a device node. Start and stop count consumers,
 * so the pipeline runs only while at least one remains. A failure stops the run, logs one line and
 * reaches the device's observers once. The file also covers finding capture nodes, deciding camera
 * access from a node's owner, group and mode, and the device's torch. Frames and errors come from
 * real streaming threads, so Watch waits for them on a condition with a time limit.
 */
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/kit/CaptureDevice.h"
#include "platform/kit/GstCameraSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kit::CaptureDevice;
using kit::GstCameraSource;

namespace {

// Real streaming threads deliver frames and errors: the test waits for them on a condition, at
// most this long, so that a broken pipeline fails the test instead of hanging it.
constexpr auto Limit = std::chrono::seconds(20);

// Counts frames and collects log lines from the camera's threads.
struct Watch {
    // Guards the counters and lines below, which streaming threads write while the test thread
    // waits on the condition.
    std::mutex mutex;
    std::condition_variable changed;
    int frames { 0 };
    std::vector<std::string> logged;

    GstCameraSource::Logger logger()
    {
        // Every logged line is kept and wakes any waiter.
        return [this](const std::string& line) {
            std::lock_guard lock(mutex);
            logged.push_back(line);
            changed.notify_all();
        };
    }
    void observe(GstCameraSource& camera)
    {
        // The frame observer only counts, and it runs on the streaming thread.
        camera.setFrameObserver([this] {
            std::lock_guard lock(mutex);
            ++frames;
            changed.notify_all();
        });
    }
    bool waitForFrames(int count)
    {
        std::unique_lock lock(mutex);
        // True once at least that many frames have arrived in total; false once Limit runs out.
        return changed.wait_for(lock, Limit, [&] { return frames >= count; });
    }
    bool waitForLog()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, Limit, [&] { return !logged.empty(); });
    }
    std::vector<std::string> lines()
    {
        std::lock_guard lock(mutex);
        // Returns a copy taken under the lock, so it can be read while threads still log.
        return logged;
    }
};

class GstCameraSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is unique per process and per test, and is cleared first in case an earlier
        // run left one behind.
        folder = fs::temp_directory_path() / ("cratemill-camera-" + std::to_string(::getpid()) + "-"
                     + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        CaptureDevice::video().resetForTesting();
    }
    void TearDown() override
    {
        CaptureDevice::video().resetForTesting();
        fs::remove_all(folder);
    }

    fs::path folder;
};

}

TEST_F(GstCameraSourceTest, FramesArriveOnlyWhileSomebodyNeedsThem)
{
    Watch watch;
    auto camera = GstCameraSource::forPushedFrames(watch.logger());
    watch.observe(*camera);
    auto& device = CaptureDevice::video();
    camera->install(device);
    ASSERT_TRUE(device.isAvailable());
    EXPECT_FALSE(camera->isRunning()) << "nothing runs before a consumer starts it";
    EXPECT_EQ(device.currentFrame(), nullptr);
    auto red = gfx::Image::withColor(gfx::Color::fromHex(0xff0000), { 64, 48 });
    // Before any start there is no pipeline, so a pushed frame is refused.
    EXPECT_FALSE(camera->pushFrame(*red)) << "no pipeline takes frames";

    // Every frame also reaches the device's observers, on the streaming thread.
    std::atomic<int> observed { 0 };
    // Counted atomically because it is called on the streaming thread; null frames are not
    // counted.
    auto observer = device.addObserver([&](const std::shared_ptr<gfx::Image>& frame) {
        if (frame)
            ++observed;
    });

    // Two consumers (a live view and a scanner) share one run.
    device.startRunning();
    device.startRunning();
    EXPECT_TRUE(camera->isRunning());
    ASSERT_TRUE(camera->pushFrame(*red));
    ASSERT_TRUE(camera->pushFrame(*red));
    // Only one of the two pushed frames is waited for.
    ASSERT_TRUE(watch.waitForFrames(1));
    auto frame = device.currentFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->pixelWidth(), 64);
    EXPECT_EQ(frame->pixelHeight(), 48);
    // The red image reads back as opaque red, 0xffff0000 in ARGB, so the channels keep their order
    // through the pipeline.
    EXPECT_EQ(frame->pixelAt(10, 10), 0xffff0000u) << "the colours come through in their order";
    EXPECT_GE(observed.load(), 1);

    device.stopRunning();
    EXPECT_TRUE(camera->isRunning()) << "one consumer is still watching";
    // This is the frame count so far; the next pushed frame must raise it by one.
    int before = watch.frames;
    ASSERT_TRUE(camera->pushFrame(*red));
    ASSERT_TRUE(watch.waitForFrames(before + 1));

    device.stopRunning();
    EXPECT_FALSE(camera->isRunning());
    EXPECT_EQ(device.currentFrame(), nullptr) << "no stale frame once the camera stops";
    EXPECT_FALSE(camera->pushFrame(*red));
    int stopped = watch.frames;
    // A stop with no consumers left keeps the count at zero rather than taking it below.
    device.stopRunning();
    EXPECT_EQ(camera->consumerCount(), 0) << "an extra stop is ignored";

    // A new run after the last one ended, at another size.
    device.startRunning();
    auto blue = gfx::Image::withColor(gfx::Color::fromHex(0x0000ff), { 32, 24 });
    ASSERT_TRUE(camera->pushFrame(*blue));
    ASSERT_TRUE(watch.waitForFrames(stopped + 1));
    ASSERT_NE(device.currentFrame(), nullptr);
    EXPECT_EQ(device.currentFrame()->pixelWidth(), 32);
    EXPECT_EQ(device.currentFrame()->pixelAt(5, 5), 0xff0000ffu);
    device.stopRunning();
    EXPECT_FALSE(camera->isRunning());
    device.removeObserver(observer);
    // A run that works logs nothing.
    EXPECT_TRUE(watch.lines().empty());
}

TEST_F(GstCameraSourceTest, WithoutACaptureDeviceThereIsNoCamera)
{
    // Nodes that are not video capture devices: a plain file under a device's name, other names.
    std::ofstream(folder / "video0") << "not a device";
    std::ofstream(folder / "videoX") << "";
    std::ofstream(folder / "vbi0") << "";
    EXPECT_EQ(GstCameraSource::findCaptureDevice(folder), std::nullopt);
    EXPECT_EQ(GstCameraSource::findCaptureDevice(folder / "missing"), std::nullopt);
    EXPECT_FALSE(GstCameraSource::offersTorch(folder / "video0"));

    Watch watch;
    // A source made from a folder with no capture device has no camera. Installing it overrides
    // what the device was set to before: the device becomes unavailable and offers no torch, even
    // with a handler set.
    auto camera = GstCameraSource::fromSystem(folder, watch.logger());
    EXPECT_FALSE(camera->hasCamera());
    auto& device = CaptureDevice::video();
    device.setAvailable(true);
    device.setTorchHandler([](bool) { return true; });
    camera->install(device);
    EXPECT_FALSE(device.isAvailable());
    EXPECT_FALSE(device.hasTorch()) << "no camera, no torch";
    // Starting such a device runs nothing and gives no frame, and nothing is logged.
    device.startRunning();
    EXPECT_FALSE(camera->isRunning());
    EXPECT_EQ(device.currentFrame(), nullptr);
    device.stopRunning();
    EXPECT_TRUE(watch.lines().empty());
}

TEST_F(GstCameraSourceTest, APipelineErrorStopsTheCameraIsLoggedOnceAndReported)
{
    std::ofstream(folder / "video0") << "not a device";
    struct Case {
        const char* name;
        std::function<std::shared_ptr<GstCameraSource>(GstCameraSource::Logger)> make;
    };
    // There are three ways to fail: a path with no node, a node that is a plain file, and a pushed
    // camera that fails after starting. In the last case the test pushes the failure itself.
    const Case cases[] = {
        { "device that does not exist", [](auto logger) { return GstCameraSource::forDevice("/nonexistent/video0", logger); } },
        { "node that is no camera", [&](auto logger) { return GstCameraSource::forDevice(folder / "video0", logger); } },
        // Fails on the streaming thread while the pipeline is already playing.
        { "camera that goes away", [](auto logger) {
             auto camera = GstCameraSource::forPushedFrames(logger);
             return camera;
         } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset device, so observers from the previous case do not count.
        CaptureDevice::video().resetForTesting();
        Watch watch;
        auto camera = c.make(watch.logger());
        watch.observe(*camera);
        camera->install(CaptureDevice::video());
        std::atomic<int> failures { 0 };
        // There is no frame callback, only a failure callback, counted atomically since failures
        // come from a streaming thread.
        CaptureDevice::video().addObserver(nullptr, [&] { ++failures; });
        // Each kind still counts as having a camera; the failure shows only when the run starts.
        EXPECT_TRUE(camera->hasCamera());
        camera->start();
        if (camera->kind() == GstCameraSource::Kind::Pushed)
            camera->pushFailure("the camera was unplugged");
        // The one log line marks the failure. By then the run has stopped and no frame is kept.
        ASSERT_TRUE(watch.waitForLog());
        EXPECT_FALSE(camera->isRunning());
        EXPECT_EQ(camera->currentFrame(), nullptr);
        // A second consumer does not restart a failed run nor log again.
        camera->start();
        camera->stop();
        camera->stop();
        auto lines = watch.lines();
        ASSERT_EQ(lines.size(), 1u);
        // Calling rfind at position 0 checks only that the line begins with the prefix.
        EXPECT_EQ(lines[0].rfind("camera: ", 0), 0u) << lines[0];
        EXPECT_EQ(watch.frames, 0);
        EXPECT_EQ(failures.load(), 1) << "the device's observers hear of the failure once";
    }
}

TEST_F(GstCameraSourceTest, ABrokenRunDoesNotKeepTheNextFromWorking)
{
    // A run fails after its first frame, as when a camera goes away; once the failed run has
    // ended, the next first start runs the pipeline anew.
    Watch watch;
    auto camera = GstCameraSource::forPushedFrames(watch.logger());
    watch.observe(*camera);
    auto frame = gfx::Image::withColor(gfx::Color::fromHex(0x00ff00), { 32, 24 });
    // The source is started directly as one consumer, without being installed on the device.
    camera->start();
    ASSERT_TRUE(camera->pushFrame(*frame));
    ASSERT_TRUE(watch.waitForFrames(1));
    camera->pushFailure("the camera was unplugged");
    ASSERT_TRUE(watch.waitForLog());
    EXPECT_FALSE(camera->isRunning());
    // After the failure the run has ended, and frames are refused until the consumer stops.
    EXPECT_FALSE(camera->pushFrame(*frame));
    // This stop brings the consumers back to zero, so the next start is a first start again.
    camera->stop();
    int frames = watch.frames;

    camera->start();
    ASSERT_TRUE(camera->pushFrame(*frame));
    ASSERT_TRUE(watch.waitForFrames(frames + 1)) << "the next first start tries again";
    camera->stop();
}

TEST_F(GstCameraSourceTest, TheCamerasMayBeUsedUnlessAVideoNodeIsClosedToTheUser)
{
    // Each credential holds a user id and the ids of that user's groups; 44 is the group given to
    // the node below.
    GstCameraSource::Credentials user { 1000, { 1000 } };
    GstCameraSource::Credentials inVideoGroup { 1000, { 1000, 44 } };
    GstCameraSource::Credentials root { 0, { 0 } };
    // With no video node, or no folder, nothing closes the camera, so access is authorized.
    EXPECT_EQ(GstCameraSource::deviceAuthorization(folder, user), kit::AuthorizationStatus::Authorized) << "no camera at all";
    EXPECT_EQ(GstCameraSource::deviceAuthorization(folder / "missing", user), kit::AuthorizationStatus::Authorized);

    // A node as udev leaves it: root's, group "video" (44 here), read and write for both.
    auto node = folder / "video0";
    std::ofstream(node) << "";
    // The mode is 0660, owned by root and group 44. Changing the owner to root needs privilege,
    // and the assertion stops the test if that fails.
    fs::permissions(node, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write);
    ASSERT_EQ(::chown(node.c_str(), 0, 44), 0);
    // A node with another name is not considered.
    std::ofstream(folder / "vbi0") << "";
    struct Case {
        const char* name;
        GstCameraSource::Credentials credentials;
        kit::AuthorizationStatus expected;
    };
    const Case cases[] = {
        { "a user outside the group", user, kit::AuthorizationStatus::Denied },
        { "a member of the group", inVideoGroup, kit::AuthorizationStatus::Authorized },
        { "the superuser", root, kit::AuthorizationStatus::Authorized },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GstCameraSource::deviceAuthorization(folder, c.credentials), c.expected);
    }

    // Open to everybody; the owner's own node.
    fs::permissions(node, fs::perms::others_read | fs::perms::others_write, fs::perm_options::add);
    EXPECT_EQ(GstCameraSource::deviceAuthorization(folder, user), kit::AuthorizationStatus::Authorized);
    // Without perm_options this call replaces the whole mode with 0600. With the user as owner,
    // the user is authorized. A member of group 44 who is not the owner is denied, since the group
    // bits are gone.
    fs::permissions(node, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(::chown(node.c_str(), 1000, 44), 0);
    EXPECT_EQ(GstCameraSource::deviceAuthorization(folder, user), kit::AuthorizationStatus::Authorized);
    EXPECT_EQ(GstCameraSource::deviceAuthorization(folder, { 1001, { 44 } }), kit::AuthorizationStatus::Denied);
}

TEST_F(GstCameraSourceTest, TheTorchIsTheDevicesOnlyWithAHandlerAndACamera)
{
    auto& device = CaptureDevice::video();
    // Without a handler there is no torch, and switching it fails.
    EXPECT_FALSE(device.hasTorch());
    EXPECT_FALSE(device.setTorchMode(true));
    std::vector<bool> switched;
    device.setTorchHandler([&](bool on) {
        switched.push_back(on);
        return true;
    });
    EXPECT_FALSE(device.hasTorch()) << "a torch without a camera is not offered";
    device.setAvailable(true);
    // Once the device is available, the handler's answers pass through and each switch reaches the
    // handler in order.
    EXPECT_TRUE(device.hasTorch());
    EXPECT_TRUE(device.setTorchMode(true));
    EXPECT_TRUE(device.setTorchMode(false));
    EXPECT_EQ(switched, std::vector<bool>({ true, false }));
    // A pushed camera has no V4L2 node and so no torch.
    GstCameraSource::forPushedFrames()->install(device);
    EXPECT_FALSE(device.hasTorch());
}
