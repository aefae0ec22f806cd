#pragma once

#include "platform/kit/CaptureDevice.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace gfx {
class Image;
}

namespace kit {

namespace detail {
class CameraPipeline;
}

// The machine's camera through GStreamer: a pipeline of fixed elements, a source (a V4L2 capture
// device, or frames pushed in by code through an appsrc) then videoconvert to BGRA frames in an
// appsink, of which only the newest is kept. Nothing of the pipeline comes from text outside the
// program. The pipeline runs only while somebody needs frames: `start` and `stop` are counted,
// the first start plays it and the last stop sets it to NULL and tears it down. GStreamer itself
// is set up once, at the first start. An error of the pipeline stops it, is logged once per run
// and reported to the installed device; the frames are then null until the next first start.
// Thread-safe.
//
// Finding the camera, its permissions and its torch need nothing but the device nodes; the
// pipeline is built by the camera module (GStreamer), loaded at the first start. A module that
// cannot be loaded fails the run as a camera that cannot be opened does.
class GstCameraSource : public std::enable_shared_from_this<GstCameraSource> {
public:
    using Logger = std::function<void(const std::string&)>;
    enum class Kind { None, Device, Pushed };

    // A V4L2 capture device, found on this machine at `node`. At the first start GStreamer's
    // device monitor lists the video sources: the node is used when the monitor lists it or
    // lists none, else the monitor's first V4L2 source. Messages go to `logger` (standard error
    // without one).
    static std::shared_ptr<GstCameraSource> forDevice(std::filesystem::path node, Logger = nullptr);
    // Frames handed in by `pushFrame` (a camera made in code, for tests and demonstrations).
    static std::shared_ptr<GstCameraSource> forPushedFrames(Logger = nullptr);
    // No camera.
    static std::shared_ptr<GstCameraSource> none(Logger = nullptr);
    // The camera this machine has: the first video capture device in `deviceFolder`, else none.
    static std::shared_ptr<GstCameraSource> fromSystem(const std::filesystem::path& deviceFolder = "/dev", Logger = nullptr);
    // The first "videoN" node in the folder (by number) whose driver captures video.
    static std::optional<std::filesystem::path> findCaptureDevice(const std::filesystem::path& deviceFolder);
    // The device nodes of the V4L2 video sources GStreamer's device monitor reports, in its order.
    static std::vector<std::filesystem::path> monitoredVideoSources();
    // Whether the V4L2 node offers the flash LED mode control (a torch).
    static bool offersTorch(const std::filesystem::path& node);

    // Whether the user may use the cameras: denied when a "videoN" node exists in the folder that
    // these credentials may not open for reading and writing (a user outside its group, usually
    // "video"), else authorised (also when there is none).
    struct Credentials {
        uid_t uid { 0 };
        std::vector<gid_t> groups;
        static Credentials ofProcess();
    };
    static AuthorizationStatus deviceAuthorization(const std::filesystem::path& deviceFolder = "/dev",
        const Credentials& = Credentials::ofProcess());

    ~GstCameraSource();

    Kind kind() const { return m_kind; }
    bool hasCamera() const { return m_kind != Kind::None; }
    const std::filesystem::path& deviceNode() const { return m_node; }

    // Makes this the device's camera: its availability, its frames, its consumers, its failures
    // and (when the device node offers one) its torch, which goes out when the camera stops.
    void install(CaptureDevice&);

    void start();
    void stop();
    bool isRunning() const;
    int consumerCount() const;

    // The newest frame of the current run; null before the first one or when not running.
    std::shared_ptr<gfx::Image> currentFrame() const;
    // Called on GStreamer's streaming thread after every new frame.
    void setFrameObserver(std::function<void()>);

    // Pushed frames: hands the picture to the running pipeline; false when not running (or not
    // this kind). Work in flight counts as background work until the frame has been taken.
    bool pushFrame(const gfx::Image&);
    // Pushed frames: the running pipeline fails as a camera that goes away does.
    void pushFailure(const std::string& message);

    GstCameraSource(const GstCameraSource&) = delete;
    GstCameraSource& operator=(const GstCameraSource&) = delete;

private:
    GstCameraSource(Kind, std::filesystem::path node, Logger);

    void play();
    void fail(std::uint64_t run, const std::string& message);
    void log(const std::string&) const;
    void takeFrame(std::shared_ptr<gfx::Image>, std::uint64_t run);
    std::filesystem::path chooseDevice() const;

    Kind m_kind;
    std::filesystem::path m_node;
    Logger m_logger;

    // Held through a start or stop, so that runs begin and end in order.
    std::mutex m_controlMutex;
    mutable std::mutex m_mutex;
    int m_consumers { 0 };
    std::uint64_t m_run { 0 };
    std::shared_ptr<detail::CameraPipeline> m_pipeline;
    std::shared_ptr<gfx::Image> m_frame;
    bool m_failureLogged { false };
    std::function<void()> m_frameObserver;
    CaptureDevice* m_device { nullptr };
    // Puts out a torch left lit, when the camera stops.
    std::function<void()> m_putOutTorch;
};

}
