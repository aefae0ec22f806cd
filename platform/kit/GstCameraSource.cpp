/*
 * Finds V4L2 capture nodes and checks their permissions and torch control with plain open, ioctl
 * and stat calls, while frames come from a pipeline built by the loaded CameraEngine. start and
 * stop count consumers under m_controlMutex. The first start bumps the run number and calls play,
 * which builds a pipeline whose frame and error callbacks carry that number. takeFrame and fail
 * drop anything tagged with an older run, so a late frame or error from a torn-down pipeline
 * cannot touch the current one. m_mutex guards the shared state, and pipelines are released
 * outside it.
 */
#include "platform/kit/GstCameraSource.h"

#include "platform/dispatch/Queue.h"
#include "platform/gfx/Image.h"
#include "platform/kit/CaptureDevice.h"
#include "platform/kit/detail/CameraEngine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace kit {

namespace {

bool isVideoNodeName(const std::string& name, unsigned long& number)
{
    // Accepts "video" followed by one to seven digits, so "video12" gives 12 while "video" and
    // "videoX" are rejected. The length cap keeps the number within what stoul can return.
    if (name.size() <= 5 || name.compare(0, 5, "video") != 0 || name.size() > 12)
        return false;
    auto digits = name.substr(5);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    number = std::stoul(digits);
    return true;
}

// The "videoN" nodes of the folder, by number.
std::vector<std::filesystem::path> videoNodes(const std::filesystem::path& deviceFolder)
{
    std::vector<std::pair<unsigned long, std::filesystem::path>> nodes;
    std::error_code error;
    // The error_code overloads keep a missing or unreadable folder from throwing: iteration stops
    // at the first error and yields what was found so far.
    for (std::filesystem::directory_iterator it(deviceFolder, error), end; !error && it != end; it.increment(error)) {
        unsigned long number = 0;
        if (isVideoNodeName(it->path().filename().string(), number))
            nodes.emplace_back(number, it->path());
    }
    // Sorting the pairs by number puts "video2" before "video10", which a plain name sort would
    // reverse.
    std::sort(nodes.begin(), nodes.end());
    std::vector<std::filesystem::path> paths;
    for (auto& node : nodes)
        paths.push_back(node.second);
    return paths;
}

bool capturesVideo(const std::filesystem::path& node)
{
    int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability capability {};
    bool captures = false;
    if (::ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0) {
        // When the driver sets V4L2_CAP_DEVICE_CAPS, device_caps describes this node rather than
        // the whole device. A second node of the same driver, such as a metadata node, is then not
        // taken for a capture node.
        auto caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
        captures = caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE);
    }
    ::close(fd);
    return captures;
}

}

// The constructor is private, so the factories use new rather than make_shared.
std::shared_ptr<GstCameraSource> GstCameraSource::forDevice(std::filesystem::path node, Logger logger)
{
    return std::shared_ptr<GstCameraSource>(new GstCameraSource(Kind::Device, std::move(node), std::move(logger)));
}

std::shared_ptr<GstCameraSource> GstCameraSource::forPushedFrames(Logger logger)
{
    return std::shared_ptr<GstCameraSource>(new GstCameraSource(Kind::Pushed, {}, std::move(logger)));
}

std::shared_ptr<GstCameraSource> GstCameraSource::none(Logger logger)
{
    return std::shared_ptr<GstCameraSource>(new GstCameraSource(Kind::None, {}, std::move(logger)));
}

std::shared_ptr<GstCameraSource> GstCameraSource::fromSystem(const std::filesystem::path& deviceFolder, Logger logger)
{
    if (auto device = findCaptureDevice(deviceFolder))
        return forDevice(*device, std::move(logger));
    return none(std::move(logger));
}

std::optional<std::filesystem::path> GstCameraSource::findCaptureDevice(const std::filesystem::path& deviceFolder)
{
    for (auto& node : videoNodes(deviceFolder)) {
        if (capturesVideo(node))
            return node;
    }
    return std::nullopt;
}

std::vector<std::filesystem::path> GstCameraSource::monitoredVideoSources()
{
    // A module that cannot be loaded gives an empty list, which chooseDevice treats as "use the
    // node as given".
    auto* engine = detail::CameraEngine::load();
    return engine ? engine->monitoredVideoSources() : std::vector<std::filesystem::path> {};
}

bool GstCameraSource::offersTorch(const std::filesystem::path& node)
{
    int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_queryctrl query {};
    query.id = V4L2_CID_FLASH_LED_MODE;
    // The torch counts as offered only when the control exists and is not marked disabled.
    bool offered = ::ioctl(fd, VIDIOC_QUERYCTRL, &query) == 0 && !(query.flags & V4L2_CTRL_FLAG_DISABLED);
    ::close(fd);
    return offered;
}

namespace {

bool switchTorch(const std::filesystem::path& node, bool on)
{
    int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_control control {};
    control.id = V4L2_CID_FLASH_LED_MODE;
    control.value = on ? V4L2_FLASH_LED_MODE_TORCH : V4L2_FLASH_LED_MODE_NONE;
    bool done = ::ioctl(fd, VIDIOC_S_CTRL, &control) == 0;
    ::close(fd);
    return done;
}

// As with Unix permissions, the first class that matches decides. An owner is judged only by the
// owner bits, even if the group bits would allow more. For example, mode 0660 with group video
// allows a member of video and denies anyone else, whose other bits are 0.
bool mayReadAndWrite(const struct stat& status, const GstCameraSource::Credentials& credentials)
{
    if (credentials.uid == 0)
        return true;
    auto mode = status.st_mode;
    if (status.st_uid == credentials.uid)
        return (mode & S_IRUSR) && (mode & S_IWUSR);
    if (std::find(credentials.groups.begin(), credentials.groups.end(), status.st_gid) != credentials.groups.end())
        return (mode & S_IRGRP) && (mode & S_IWGRP);
    return (mode & S_IROTH) && (mode & S_IWOTH);
}

}

GstCameraSource::Credentials GstCameraSource::Credentials::ofProcess()
{
    Credentials credentials;
    credentials.uid = ::geteuid();
    credentials.groups.push_back(::getegid());
    // The first call only counts the supplementary groups, and the second may return fewer. Only
    // the returned count is copied, after the effective group, which getgroups need not list.
    int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> groups(std::size_t(count), 0);
        count = ::getgroups(count, groups.data());
        if (count > 0)
            credentials.groups.insert(credentials.groups.end(), groups.begin(), groups.begin() + count);
    }
    return credentials;
}

AuthorizationStatus GstCameraSource::deviceAuthorization(const std::filesystem::path& deviceFolder, const Credentials& credentials)
{
    for (auto& node : videoNodes(deviceFolder)) {
        struct stat status {};
        // Nodes that cannot be stat'd, and directories, are skipped. The first node these
        // credentials may not use makes the answer Denied, and an empty folder gives Authorized.
        if (::stat(node.c_str(), &status) != 0 || S_ISDIR(status.st_mode))
            continue;
        if (!mayReadAndWrite(status, credentials))
            return AuthorizationStatus::Denied;
    }
    return AuthorizationStatus::Authorized;
}

GstCameraSource::GstCameraSource(Kind kind, std::filesystem::path node, Logger logger)
    : m_kind(kind)
    , m_node(std::move(node))
    , m_logger(std::move(logger))
{
}

GstCameraSource::~GstCameraSource()
{
    // The pipeline is moved out under the lock and destroyed when the function returns, after the
    // lock is released. This matters because takeFrame and fail lock m_mutex from the pipeline's
    // own threads.
    std::shared_ptr<detail::CameraPipeline> pipeline;
    {
        std::lock_guard lock(m_mutex);
        pipeline = std::move(m_pipeline);
    }
}

void GstCameraSource::install(CaptureDevice& device)
{
    // The device's handlers hold only a weak pointer, so the device does not keep this source
    // alive; once it is gone, frames read as null and running changes are ignored.
    std::weak_ptr<GstCameraSource> weak = weak_from_this();
    {
        std::lock_guard lock(m_mutex);
        m_device = &device;
    }
    device.setAvailable(hasCamera());
    device.setFrameSource([weak]() -> std::shared_ptr<gfx::Image> {
        auto self = weak.lock();
        return self ? self->currentFrame() : nullptr;
    });
    device.setRunningHandler([weak](bool running) {
        if (auto self = weak.lock())
            running ? self->start() : self->stop();
    });
    if (m_kind == Kind::Device && offersTorch(m_node)) {
        // lit is shared by the torch handler and m_putOutTorch and records whether the torch was
        // last switched on successfully. A failed switch leaves it unchanged.
        auto lit = std::make_shared<std::atomic<bool>>(false);
        device.setTorchHandler([node = m_node, lit](bool on) {
            bool done = switchTorch(node, on);
            if (done)
                lit->store(on);
            return done;
        });
        std::lock_guard lock(m_mutex);
        m_putOutTorch = [node = m_node, lit] {
            // exchange(false) switches the torch off only if it was lit, and only once per
            // lighting.
            if (lit->exchange(false))
                switchTorch(node, false);
        };
    } else {
        device.setTorchHandler(nullptr);
    }
}

void GstCameraSource::start()
{
    std::lock_guard control(m_controlMutex);
    {
        std::lock_guard lock(m_mutex);
        // Only the change from zero consumers to one begins a run. Bumping m_run makes callbacks
        // of any earlier pipeline stale, and the failure flag and frame start fresh.
        if (++m_consumers != 1)
            return;
        ++m_run;
        m_failureLogged = false;
        m_frame = nullptr;
    }
    play();
}

void GstCameraSource::stop()
{
    std::lock_guard control(m_controlMutex);
    std::shared_ptr<detail::CameraPipeline> pipeline;
    std::function<void()> putOutTorch;
    {
        std::lock_guard lock(m_mutex);
        // A stop with no consumers is ignored rather than counting below zero, and only the last
        // stop ends the run.
        if (m_consumers == 0 || --m_consumers != 0)
            return;
        // As in start, the new run number turns away frames and errors the old pipeline still
        // delivers.
        ++m_run;
        pipeline = std::move(m_pipeline);
        m_frame = nullptr;
        putOutTorch = m_putOutTorch;
    }
    if (putOutTorch)
        putOutTorch();
    // Destroyed here, outside the lock: stopping waits for the streaming thread, which may be
    // handing over a frame.
}

bool GstCameraSource::isRunning() const
{
    std::lock_guard lock(m_mutex);
    // After a failure this is false even though consumers are still counted.
    return m_pipeline != nullptr;
}

int GstCameraSource::consumerCount() const
{
    std::lock_guard lock(m_mutex);
    return m_consumers;
}

std::shared_ptr<gfx::Image> GstCameraSource::currentFrame() const
{
    std::lock_guard lock(m_mutex);
    return m_frame;
}

void GstCameraSource::setFrameObserver(std::function<void()> observer)
{
    std::lock_guard lock(m_mutex);
    m_frameObserver = std::move(observer);
}

void GstCameraSource::log(const std::string& message) const
{
    if (m_logger)
        m_logger(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

std::filesystem::path GstCameraSource::chooseDevice() const
{
    // For example, with m_node /dev/video2, a list of /dev/video0 and /dev/video2 gives
    // /dev/video2; a list of only /dev/video0 gives /dev/video0; an empty list gives /dev/video2.
    auto sources = monitoredVideoSources();
    if (sources.empty() || std::find(sources.begin(), sources.end(), m_node) != sources.end())
        return m_node;
    return sources.front();
}

void GstCameraSource::play()
{
    std::uint64_t run;
    {
        std::lock_guard lock(m_mutex);
        // The run is read once, and every callback of this pipeline carries it.
        run = m_run;
    }
    // A None source counts consumers but never builds a pipeline, so isRunning stays false.
    if (!hasCamera())
        return;
    std::string failure;
    auto* engine = detail::CameraEngine::load(&failure);
    if (!engine) {
        fail(run, "the camera module could not be loaded: " + failure);
        return;
    }
    std::weak_ptr<GstCameraSource> weak = weak_from_this();
    detail::CameraEngine::Callbacks callbacks;
    callbacks.frame = [weak, run](std::shared_ptr<gfx::Image> image) {
        if (auto owner = weak.lock())
            owner->takeFrame(std::move(image), run);
    };
    callbacks.error = [weak, run](const std::string& message) {
        if (auto owner = weak.lock())
            owner->fail(run, message);
    };
    bool pushed = m_kind == Kind::Pushed;
    // A pushed source takes no device path; only a device source asks the monitor which node to
    // open.
    auto pipeline = engine->makePipeline(pushed, pushed ? std::filesystem::path() : chooseDevice(), std::move(callbacks), failure);
    if (!pipeline) {
        fail(run, failure);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        // The pipeline is stored only if its run is still current; otherwise the local copy drops
        // it on return, outside the lock.
        if (run != m_run)
            return;
        m_pipeline = pipeline;
    }
    // A pipeline that will not play goes through fail, which takes it back out of m_pipeline and
    // reports the run.
    if (!pipeline->play())
        fail(run, "the camera pipeline could not start");
}

bool GstCameraSource::pushFrame(const gfx::Image& image)
{
    std::shared_ptr<detail::CameraPipeline> pipeline;
    {
        std::lock_guard lock(m_mutex);
        pipeline = m_pipeline;
    }
    // False for any kind but Pushed and whenever no pipeline is stored, including after a failure.
    return m_kind == Kind::Pushed && pipeline && pipeline->pushFrame(image);
}

void GstCameraSource::pushFailure(const std::string& message)
{
    std::shared_ptr<detail::CameraPipeline> pipeline;
    {
        std::lock_guard lock(m_mutex);
        pipeline = m_pipeline;
    }
    if (m_kind == Kind::Pushed && pipeline)
        pipeline->pushFailure(message);
}

void GstCameraSource::fail(std::uint64_t run, const std::string& message)
{
    std::shared_ptr<detail::CameraPipeline> pipeline;
    bool shouldLog;
    CaptureDevice* device;
    {
        std::lock_guard lock(m_mutex);
        // Errors from an older run are ignored. For the current run the pipeline and frame are
        // cleared on every error, but the log and runFailed happen only for the first, until start
        // resets m_failureLogged.
        if (run != m_run)
            return;
        pipeline = std::move(m_pipeline);
        m_frame = nullptr;
        shouldLog = !m_failureLogged;
        m_failureLogged = true;
        device = m_device;
    }
    if (shouldLog) {
        log("camera: " + message + "; the camera stops");
        if (device)
            device->runFailed();
    }
    // Errors arrive on the pipeline's own threads, which cannot stop it: a worker does.
    if (pipeline)
        dispatch::Queue::global().post([pipeline = std::move(pipeline)] { });
}

void GstCameraSource::takeFrame(std::shared_ptr<gfx::Image> image, std::uint64_t run)
{
    // Null images are ignored. A frame of an older run, or one arriving after fail has cleared the
    // pipeline, is dropped.
    if (!image)
        return;
    std::function<void()> observer;
    CaptureDevice* device;
    {
        std::lock_guard lock(m_mutex);
        if (run != m_run || !m_pipeline)
            return;
        m_frame = image;
        // The observer and device are copied under the lock and called after it is released, so
        // they may call back into currentFrame without deadlocking.
        observer = m_frameObserver;
        device = m_device;
    }
    // The device's observers first: whoever watches this source sees a frame they have seen.
    if (device)
        device->frameArrived(image);
    if (observer)
        observer();
}

}
