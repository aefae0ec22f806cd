#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace gfx {
class Image;
}

namespace kit {

class CaptureDevice;

// The machine's camera through GStreamer: a pipeline from a source (a V4L2 capture device, or a
// pipeline description given for testing) to BGRA frames, of which only the newest is kept. The
// pipeline runs only while somebody needs frames: `start` and `stop` are counted, the first start
// plays it and the last stop tears it down. An error of the pipeline stops it and is logged once
// per run; the frames are then null until the next first start. Thread-safe.
class GstCameraSource : public std::enable_shared_from_this<GstCameraSource> {
public:
    using Logger = std::function<void(const std::string&)>;

    // The pipeline that ends in the frames' sink, e.g. "v4l2src device=/dev/video0" or
    // "videotestsrc"; empty for no camera. Messages go to `logger` (standard error without one).
    static std::shared_ptr<GstCameraSource> create(std::string sourceDescription, Logger = nullptr);
    // The camera this machine has: the pipeline in CRATEMILL_CAMERA_PIPELINE when set, else the
    // first video capture device in `deviceFolder`, else none.
    static std::shared_ptr<GstCameraSource> fromEnvironment(const std::filesystem::path& deviceFolder = "/dev", Logger = nullptr);
    // The first "videoN" node in the folder (by number) whose driver captures video.
    static std::optional<std::filesystem::path> findCaptureDevice(const std::filesystem::path& deviceFolder);

    ~GstCameraSource();

    bool hasCamera() const { return !m_source.empty(); }
    const std::string& sourceDescription() const { return m_source; }

    // Makes this the device's camera: its availability, its frames and its consumers.
    void install(CaptureDevice&);

    void start();
    void stop();
    bool isRunning() const;
    int consumerCount() const;

    // The newest frame of the current run; null before the first one or when not running.
    std::shared_ptr<gfx::Image> currentFrame() const;
    // Called on GStreamer's streaming thread after every new frame.
    void setFrameObserver(std::function<void()>);

    GstCameraSource(const GstCameraSource&) = delete;
    GstCameraSource& operator=(const GstCameraSource&) = delete;

private:
    GstCameraSource(std::string source, Logger);

    struct Pipeline;
    void play();
    void fail(std::uint64_t run, const std::string& message);
    void log(const std::string&) const;
    void takeSample(void* sample, std::uint64_t run);

    std::string m_source;
    Logger m_logger;

    // Held through a start or stop, so that runs begin and end in order.
    std::mutex m_controlMutex;
    mutable std::mutex m_mutex;
    int m_consumers { 0 };
    std::uint64_t m_run { 0 };
    std::shared_ptr<Pipeline> m_pipeline;
    std::shared_ptr<gfx::Image> m_frame;
    bool m_failureLogged { false };
    std::function<void()> m_frameObserver;
};

}
