/*
 * Checks what the camera and barcode reading do when their loadable module cannot be found. The
 * module folder is pointed at an empty temporary folder, so the camera is still found but fails to
 * start, and every barcode read returns nothing. The camera fails like one that cannot be opened:
 * it logs one line naming the missing module file and sends a single failure report to the main
 * loop. Restoring the default folder lets the same picture read again.
 */
#include "platform/dispatch/BackgroundWork.h"
#include "platform/foundation/LoadableModule.h"
#include "platform/kit/BarcodeCapture.h"
#include "platform/kit/CaptureDevice.h"
#include "platform/kit/GstCameraSource.h"
#include "tests/platform/kit/BarcodePicture.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;
using kit::CaptureDevice;

namespace {

class CameraModuleLoadingTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        CaptureDevice::video().resetForTesting();
        // A per-process folder keeps runs apart. It stays empty, so module loading finds nothing
        // there.
        folder = fs::temp_directory_path() / ("cratemill-no-camera-module-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // The camera module is looked for where there is none.
        fnd::LoadableModule::setFolderForTesting(folder);
    }
    void TearDown() override
    {
        capture.reset();
        camera.reset();
        CaptureDevice::video().resetForTesting();
        // The default module folder is restored before the temporary folder is removed, so later
        // tests load the module as usual.
        fnd::LoadableModule::setFolderForTesting(std::nullopt);
        fs::remove_all(folder);
        VirtualClockFixture::TearDown();
    }

    fs::path folder;
    std::shared_ptr<kit::GstCameraSource> camera;
    std::shared_ptr<kit::BarcodeCapture> capture;
};

}

TEST_F(CameraModuleLoadingTest, WithoutTheModuleTheCameraFailsAsOneThatCannotBeOpenedAndPicturesHoldNoCodes)
{
    std::vector<std::string> logged;
    camera = kit::GstCameraSource::forPushedFrames([&](const std::string& line) { logged.push_back(line); });
    camera->install(CaptureDevice::video());
    // Finding the camera does not depend on the module.
    ASSERT_TRUE(CaptureDevice::video().isAvailable()) << "finding the camera needs no module";

    capture = kit::BarcodeCapture::create();
    int failures = 0;
    capture->setFailureHandler([&] { ++failures; });
    capture->startRunning();
    // Starting the capture makes the camera load the module. The load fails, and the failure
    // arrives through the handler once while the camera stays stopped.
    ASSERT_TRUE(runUntil([&] { return failures == 1; }));
    EXPECT_FALSE(camera->isRunning());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("the camera module could not be loaded"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("cratemill_camera.so"), std::string::npos) << logged[0];
    EXPECT_TRUE(kit::GstCameraSource::monitoredVideoSources().empty());

    auto picture = barcodePicture(ZXing::BarcodeFormat::EAN13, "6901234567892");
    // Without the module an EAN-13 picture reads as empty, both when read directly and through
    // readImage on the main loop.
    EXPECT_TRUE(kit::BarcodeReader::read(*picture).empty());
    std::optional<std::vector<kit::MachineReadableCode>> read;
    kit::BarcodeCapture::readImage(picture, [&](std::vector<kit::MachineReadableCode> codes) { read = std::move(codes); });
    ASSERT_TRUE(runUntil([&] { return read.has_value(); }));
    EXPECT_TRUE(read->empty());

    // With the module back, the same picture is read.
    fnd::LoadableModule::setFolderForTesting(std::nullopt);
    // Once the folder is restored the reader finds the module, so the earlier failed load did not
    // stick.
    auto codes = kit::BarcodeReader::read(*picture);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].stringValue, "6901234567892");
}
