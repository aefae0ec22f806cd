#pragma once

#include "platform/kit/BarcodeReader.h"
#include "platform/kit/CaptureDevice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace gfx {
class Image;
}

namespace kit {

// Reads barcodes from the camera while it runs. Starting and stopping go through the device's
// counted consumers (startRunning / stopRunning), as every other user of the camera does. Each
// new frame is read off the main thread with BarcodeReader; while one is being read only the
// newest of the frames that arrive meanwhile waits, the others are skipped. The codes of a frame
// reach the codes handler on the main loop, and only while the capture still runs: once
// stopRunning has been called nothing more is reported, so a code is never reported after its
// reader stopped. Main thread only (the device's threads are handled inside).
class BarcodeCapture : public std::enable_shared_from_this<BarcodeCapture> {
public:
    using CodesHandler = std::function<void(const std::vector<MachineReadableCode>&)>;

    static std::shared_ptr<BarcodeCapture> create(CaptureDevice& = CaptureDevice::video());
    ~BarcodeCapture();

    // The codes of one frame, at least one, first as the reader found them.
    void setCodesHandler(CodesHandler handler) { m_codesHandler = std::move(handler); }
    // The camera could not be opened, or went away, while the capture ran (it keeps running
    // until stopped, without frames).
    void setFailureHandler(std::function<void()> handler) { m_failureHandler = std::move(handler); }
    // A new frame can be shown (currentFrame); at most one call waits on the loop at a time.
    void setFrameHandler(std::function<void()> handler) { m_frameHandler = std::move(handler); }

    void startRunning();
    void stopRunning();
    bool isRunning() const { return m_run != 0; }
    std::shared_ptr<gfx::Image> currentFrame() const { return m_device.currentFrame(); }

    // Reads one picture off the main thread; its codes (perhaps none) reach `completion` on the
    // main loop.
    static void readImage(std::shared_ptr<gfx::Image>, std::function<void(std::vector<MachineReadableCode>)> completion);

    BarcodeCapture(const BarcodeCapture&) = delete;
    BarcodeCapture& operator=(const BarcodeCapture&) = delete;

private:
    explicit BarcodeCapture(CaptureDevice& device) : m_device(device) { }

    struct Shared;
    static void readFrames(const std::shared_ptr<Shared>&);

    CaptureDevice& m_device;
    std::shared_ptr<Shared> m_shared;
    std::uint64_t m_run { 0 };
    std::uint64_t m_observer { 0 };
    CodesHandler m_codesHandler;
    std::function<void()> m_failureHandler;
    std::function<void()> m_frameHandler;
};

}
