#include "platform/gfx/Image.h"
#include "platform/kit/CaptureDevice.h"
#include "platform/kit/GstCameraSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    std::mutex mutex;
    std::condition_variable changed;
    int frames { 0 };
    std::vector<std::string> logged;

    GstCameraSource::Logger logger()
    {
        return [this](const std::string& line) {
            std::lock_guard lock(mutex);
            logged.push_back(line);
            changed.notify_all();
        };
    }
    void observe(GstCameraSource& camera)
    {
        camera.setFrameObserver([this] {
            std::lock_guard lock(mutex);
            ++frames;
            changed.notify_all();
        });
    }
    bool waitForFrames(int count)
    {
        std::unique_lock lock(mutex);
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
        return logged;
    }
};

class GstCameraSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("cratemill-camera-" + std::to_string(::getpid()) + "-"
                     + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        CaptureDevice::video().resetForTesting();
        ::unsetenv("CRATEMILL_CAMERA_PIPELINE");
    }
    void TearDown() override
    {
        CaptureDevice::video().resetForTesting();
        ::unsetenv("CRATEMILL_CAMERA_PIPELINE");
        fs::remove_all(folder);
    }

    fs::path folder;
};

}

TEST_F(GstCameraSourceTest, FramesArriveOnlyWhileSomebodyNeedsThem)
{
    ::setenv("CRATEMILL_CAMERA_PIPELINE", "videotestsrc pattern=red ! video/x-raw,width=64,height=48", 1);
    Watch watch;
    auto camera = GstCameraSource::fromEnvironment(folder, watch.logger());
    watch.observe(*camera);
    auto& device = CaptureDevice::video();
    camera->install(device);
    ASSERT_TRUE(device.isAvailable());
    EXPECT_FALSE(camera->isRunning()) << "nothing runs before a consumer starts it";
    EXPECT_EQ(device.currentFrame(), nullptr);

    // Two consumers (a live view and a scanner) share one run.
    device.startRunning();
    device.startRunning();
    EXPECT_TRUE(camera->isRunning());
    ASSERT_TRUE(watch.waitForFrames(2));
    auto frame = device.currentFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->pixelWidth(), 64);
    EXPECT_EQ(frame->pixelHeight(), 48);
    EXPECT_EQ(frame->pixelAt(10, 10), 0xffff0000u) << "the colours come through in their order";

    device.stopRunning();
    EXPECT_TRUE(camera->isRunning()) << "one consumer is still watching";
    int before = watch.frames;
    ASSERT_TRUE(watch.waitForFrames(before + 1));

    device.stopRunning();
    EXPECT_FALSE(camera->isRunning());
    EXPECT_EQ(device.currentFrame(), nullptr) << "no stale frame once the camera stops";
    int stopped = watch.frames;
    device.stopRunning();
    EXPECT_EQ(camera->consumerCount(), 0) << "an extra stop is ignored";

    // A new run after the last one ended.
    device.startRunning();
    ASSERT_TRUE(watch.waitForFrames(stopped + 1));
    EXPECT_NE(device.currentFrame(), nullptr);
    device.stopRunning();
    EXPECT_FALSE(camera->isRunning());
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

    Watch watch;
    auto camera = GstCameraSource::fromEnvironment(folder, watch.logger());
    EXPECT_FALSE(camera->hasCamera());
    auto& device = CaptureDevice::video();
    device.setAvailable(true);
    camera->install(device);
    EXPECT_FALSE(device.isAvailable());
    device.startRunning();
    EXPECT_FALSE(camera->isRunning());
    EXPECT_EQ(device.currentFrame(), nullptr);
    device.stopRunning();
    EXPECT_TRUE(watch.lines().empty());
}

TEST_F(GstCameraSourceTest, APipelineErrorStopsTheCameraAndIsLoggedOnce)
{
    struct Case {
        const char* name;
        const char* source;
    };
    const Case cases[] = {
        { "unknown element", "nosuchcamerasource" },
        { "device that cannot be opened", "v4l2src device=/nonexistent/video0" },
        // Fails on the streaming thread while the pipeline is already playing.
        { "caps nobody can give", "videotestsrc ! audio/x-raw" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watch watch;
        auto camera = GstCameraSource::create(c.source, watch.logger());
        watch.observe(*camera);
        EXPECT_TRUE(camera->hasCamera());
        camera->start();
        ASSERT_TRUE(watch.waitForLog());
        EXPECT_FALSE(camera->isRunning());
        EXPECT_EQ(camera->currentFrame(), nullptr);
        // A second consumer does not restart a failed run nor log again.
        camera->start();
        camera->stop();
        camera->stop();
        auto lines = watch.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("camera: ", 0), 0u) << lines[0];
        EXPECT_EQ(watch.frames, 0);
    }
}

TEST_F(GstCameraSourceTest, ABrokenRunDoesNotKeepTheNextFromWorking)
{
    // Each run fails after its first frame, as when a camera goes away; once the failed run has
    // ended, the next first start runs the pipeline anew.
    Watch watch;
    auto camera = GstCameraSource::create("videotestsrc num-buffers=3 ! video/x-raw,width=32,height=24 ! identity error-after=2", watch.logger());
    watch.observe(*camera);
    camera->start();
    ASSERT_TRUE(watch.waitForLog());
    EXPECT_FALSE(camera->isRunning());
    camera->stop();
    int frames = watch.frames;

    camera->start();
    ASSERT_TRUE(watch.waitForFrames(frames + 1)) << "the next first start tries again";
    camera->stop();
}
