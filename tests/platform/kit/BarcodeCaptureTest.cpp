/*
 * Tests the barcode path from camera frames to the main loop. A GstCameraSource fed with frames by
 * the test is installed on the shared CaptureDevice, and a BarcodeCapture consumes it. Whatever
 * BarcodeReader finds in a frame is handed to the capture's handlers on the main loop. Pictures
 * are drawn with barcodePicture, so the content of each frame is known. Frames travel on a real
 * streaming thread and reading runs as background work, so tests either wait on a bounded
 * real-time condition or call settle(). Stopping the capture must silence every later report, even
 * for frames already being read.
 */
#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/kit/BarcodeCapture.h"
#include "platform/kit/BarcodeReader.h"
#include "platform/kit/CaptureDevice.h"
#include "platform/kit/GstCameraSource.h"
#include "tests/platform/kit/BarcodePicture.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

using kit::BarcodeCapture;
using kit::BarcodeReader;
using kit::CaptureDevice;
using kit::GstCameraSource;
using kit::MachineReadableCode;

namespace {

// The same picture with its white made transparent: the codes stand on nothing.
std::shared_ptr<gfx::Image> onTransparency(const gfx::Image& picture)
{
    // Each opaque white pixel becomes fully transparent and every other pixel becomes opaque
    // black. The pixels are written straight into a fresh ARGB32 surface of the same size, row by
    // row through the surface's stride.
    int w = picture.pixelWidth(), h = picture.pixelHeight();
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    auto* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            reinterpret_cast<std::uint32_t*>(data + y * stride)[x] = picture.pixelAt(x, y) == 0xffffffffu ? 0 : 0xff000000u;
    }
    // Cairo must be told that its pixels were changed directly before the surface is used.
    cairo_surface_mark_dirty(surface);
    return gfx::Image::adoptSurface(surface, 1.0);
}

class BarcodeCaptureTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        // The video device is reached through a shared accessor, so it is reset before and after
        // each test to clear whatever an earlier test installed.
        CaptureDevice::video().resetForTesting();
    }
    void TearDown() override
    {
        // The capture is released before the camera it consumes, and both are released before the
        // device is reset.
        capture.reset();
        camera.reset();
        CaptureDevice::video().resetForTesting();
        VirtualClockFixture::TearDown();
    }

    // A camera fed by the test, and a capture on it that records what it reports.
    void startCamera()
    {
        // The logger keeps every line: normal runs must log nothing, and a failure must log
        // exactly one line.
        camera = GstCameraSource::forPushedFrames([this](const std::string& line) { logged.push_back(line); });
        camera->install(CaptureDevice::video());
        capture = BarcodeCapture::create();
        capture->setCodesHandler([this](const std::vector<MachineReadableCode>& codes) { reports.push_back(codes); });
        capture->setFrameHandler([this] { ++framesShown; });
        capture->setFailureHandler([this] { ++failures; });
        // Starting the capture is what starts the camera, which counts the capture as a consumer.
        capture->startRunning();
    }

    // Waits (real time, bounded) until the device has handed on `count` frames in all.
    bool waitForFrames(int count)
    {
        std::unique_lock lock(frameMutex);
        // Frames reach the device's observers on the streaming thread, not through the virtual
        // clock. So this waits on a condition in real time, and gives up after 20 seconds by
        // returning false instead of hanging.
        return frameArrived.wait_for(lock, std::chrono::seconds(20), [&] { return framesSeen >= count; });
    }
    void countFrames()
    {
        // Counts each frame as the device hands it to its observers, under the same mutex that the
        // waiting thread holds.
        CaptureDevice::video().addObserver([this](const std::shared_ptr<gfx::Image>&) {
            std::lock_guard lock(frameMutex);
            ++framesSeen;
            frameArrived.notify_all();
        });
    }
    void settle()
    {
        // Background reads post their results to the main loop. So background work is drained
        // first and the main loop is then run until idle, leaving no report in flight.
        runUntil([] { return dispatch::BackgroundWork::pending() == 0; });
        dispatch::RunLoop::main().runUntilIdle();
    }

    std::shared_ptr<GstCameraSource> camera;
    std::shared_ptr<BarcodeCapture> capture;
    std::vector<std::vector<MachineReadableCode>> reports;
    std::vector<std::string> logged;
    int framesShown = 0;
    int failures = 0;
    std::mutex frameMutex;
    std::condition_variable frameArrived;
    int framesSeen = 0;
};

}

TEST_F(BarcodeCaptureTest, TheReaderFindsTheCodesOfGoodsAndNothingElse)
{
    struct Case {
        const char* name;
        ZXing::BarcodeFormat format;
        std::string text;
        std::vector<MachineReadableCode> expected;
    };
    // Each of the first three kinds yields one code of its own type and text. A QR code and a
    // Code-39, though drawn just as plainly, must yield nothing.
    const Case cases[] = {
        { "EAN-13", ZXing::BarcodeFormat::EAN13, "6901234567892", { { kit::MachineReadableCodeTypeEAN13, "6901234567892" } } },
        { "EAN-8", ZXing::BarcodeFormat::EAN8, "96385074", { { kit::MachineReadableCodeTypeEAN8, "96385074" } } },
        { "Code-128", ZXing::BarcodeFormat::Code128, "CM-2026-0042", { { kit::MachineReadableCodeTypeCode128, "CM-2026-0042" } } },
        // Other kinds are not looked for.
        { "QR code", ZXing::BarcodeFormat::QRCode, "6901234567892", {} },
        { "Code-39", ZXing::BarcodeFormat::Code39, "CRATE42", {} },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A QR code is drawn in a 300-pixel square on a 400 by 400 picture. The linear codes use
        // the default 400 by 240 picture with a 320 by 160 place.
        auto picture = c.format == ZXing::BarcodeFormat::QRCode
            ? barcodePicture(400, 400, { { c.format, c.text, { 50, 50, 300, 300 } } })
            : barcodePicture(c.format, c.text);
        EXPECT_EQ(BarcodeReader::read(*picture), c.expected);
        // The same codes on a transparent background must read the same, as if transparent pixels
        // were white paper.
        EXPECT_EQ(BarcodeReader::read(*onTransparency(*picture)), c.expected) << "transparency reads as white paper";
    }
    // Blank pictures, whether white or fully clear, hold no codes.
    EXPECT_TRUE(BarcodeReader::read(*gfx::Image::withColor(gfx::Color::white(), { 300, 200 })).empty());
    EXPECT_TRUE(BarcodeReader::read(*gfx::Image::withColor(gfx::Color::clear(), { 300, 200 })).empty());
}

TEST_F(BarcodeCaptureTest, CodesSeenByTheCameraReachTheMainLoopWhileTheCaptureRuns)
{
    startCamera();
    EXPECT_TRUE(capture->isRunning());
    EXPECT_TRUE(camera->isRunning()) << "the capture starts the camera as one of its consumers";
    EXPECT_EQ(camera->consumerCount(), 1);

    // A frame without a code reports nothing, yet shows.
    ASSERT_TRUE(camera->pushFrame(*gfx::Image::withColor(gfx::Color::white(), { 320, 240 })));
    settle();
    EXPECT_TRUE(reports.empty());
    EXPECT_GE(framesShown, 1);
    EXPECT_NE(capture->currentFrame(), nullptr);

    ASSERT_TRUE(camera->pushFrame(*barcodePicture(ZXing::BarcodeFormat::EAN13, "6901234567892")));
    // The EAN-13 frame gives exactly one report, holding one code.
    ASSERT_TRUE(runUntil([&] { return !reports.empty(); }));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::vector<MachineReadableCode>({ { kit::MachineReadableCodeTypeEAN13, "6901234567892" } }));

    // Stopping sets the pipeline to NULL: no more frames are taken.
    capture->stopRunning();
    // Stopping the only consumer stops the camera. A further frame is refused and nothing new is
    // reported, and the whole run logged no line.
    EXPECT_FALSE(camera->isRunning());
    EXPECT_EQ(camera->consumerCount(), 0);
    EXPECT_FALSE(camera->pushFrame(*barcodePicture(ZXing::BarcodeFormat::EAN8, "96385074")));
    settle();
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_TRUE(logged.empty());
}

TEST_F(BarcodeCaptureTest, ACodeReadAfterTheStopIsDropped)
{
    startCamera();
    countFrames();
    // The frame is on its way to the reader (or being read) when the capture stops.
    ASSERT_TRUE(camera->pushFrame(*barcodePicture(ZXing::BarcodeFormat::Code128, "CM-2026-0042")));
    // Once the device has passed the frame on, its reading may already be under way when the stop
    // comes. Settling lets any such read finish, and its result must be dropped.
    ASSERT_TRUE(waitForFrames(1));
    capture->stopRunning();
    settle();
    EXPECT_TRUE(reports.empty()) << "nothing is reported once stopped";

    // A new run reads again.
    capture->startRunning();
    ASSERT_TRUE(camera->pushFrame(*barcodePicture(ZXing::BarcodeFormat::Code128, "CM-2026-0043")));
    ASSERT_TRUE(runUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports[0].front().stringValue, "CM-2026-0043");
}

TEST_F(BarcodeCaptureTest, ACameraThatFailsIsReportedOnTheMainLoop)
{
    startCamera();
    // A failure pushed into the camera reaches the failure handler once, on the main loop, and is
    // logged once.
    camera->pushFailure("the camera was unplugged");
    ASSERT_TRUE(runUntil([&] { return failures > 0; }));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(logged.size(), 1u);

    // After the stop a failure of another run is nobody's business.
    capture->stopRunning();
    // Even after settling, the stopped capture hears of no further failure.
    settle();
    EXPECT_EQ(failures, 1);
}

TEST_F(BarcodeCaptureTest, APictureIsReadOffTheMainThread)
{
    std::vector<std::vector<MachineReadableCode>> results;
    // readImage reads off the main thread and calls back on the main loop, so nothing has arrived
    // right after the calls. The two answers may come back in either order, so the loop looks for
    // the non-empty one rather than indexing.
    BarcodeCapture::readImage(barcodePicture(ZXing::BarcodeFormat::EAN8, "96385074"), [&](std::vector<MachineReadableCode> codes) {
        results.push_back(std::move(codes));
    });
    BarcodeCapture::readImage(gfx::Image::withColor(gfx::Color::white(), { 100, 100 }), [&](std::vector<MachineReadableCode> codes) {
        results.push_back(std::move(codes));
    });
    EXPECT_TRUE(results.empty()) << "answered later, on the main loop";
    ASSERT_TRUE(runUntil([&] { return results.size() == 2; }));
    bool found = false;
    for (auto& codes : results) {
        if (!codes.empty()) {
            EXPECT_EQ(codes, std::vector<MachineReadableCode>({ { kit::MachineReadableCodeTypeEAN8, "96385074" } }));
            found = true;
        }
    }
    EXPECT_TRUE(found);
}
