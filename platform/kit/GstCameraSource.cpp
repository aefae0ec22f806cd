#include "platform/kit/GstCameraSource.h"

#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/Queue.h"
#include "platform/gfx/Image.h"
#include "platform/kit/CaptureDevice.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// GStreamer is set up once per process and stays.
bool initializeGStreamer(std::string& failure)
{
    static std::once_flag once;
    static bool ready = false;
    static std::string reason;
    std::call_once(once, [] {
        GError* error = nullptr;
        ready = gst_init_check(nullptr, nullptr, &error);
        if (!ready)
            reason = error ? error->message : "GStreamer could not be initialised";
        if (error)
            g_error_free(error);
    });
    failure = reason;
    return ready;
}

bool isVideoNodeName(const std::string& name, unsigned long& number)
{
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
    for (std::filesystem::directory_iterator it(deviceFolder, error), end; !error && it != end; it.increment(error)) {
        unsigned long number = 0;
        if (isVideoNodeName(it->path().filename().string(), number))
            nodes.emplace_back(number, it->path());
    }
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
        auto caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
        captures = caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE);
    }
    ::close(fd);
    return captures;
}

// The frame as an opaque image (cameras have no transparency, so premultiplying changes nothing).
std::shared_ptr<gfx::Image> imageFromSample(GstSample* sample)
{
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) || GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRA)
        return nullptr;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ))
        return nullptr;
    int width = GST_VIDEO_FRAME_WIDTH(&frame);
    int height = GST_VIDEO_FRAME_HEIGHT(&frame);
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        auto* from = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        int fromStride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        cairo_surface_flush(surface);
        auto* to = cairo_image_surface_get_data(surface);
        int toStride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(to + y * toStride);
            std::memcpy(row, from + y * fromStride, std::size_t(width) * 4);
            for (int x = 0; x < width; ++x)
                row[x] |= 0xff000000u;
        }
        cairo_surface_mark_dirty(surface);
    }
    gst_video_frame_unmap(&frame);
    return gfx::Image::adoptSurface(surface, 1.0);
}

}

// One run of the pipeline; destroying it sets the pipeline to NULL (waiting for its threads).
struct GstCameraSource::Pipeline {
    GstElement* pipeline { nullptr };
    // The appsrc of pushed frames (owned by the pipeline), and the size its caps announce.
    GstElement* pushedSource { nullptr };
    std::mutex pushMutex;
    int pushedWidth { 0 };
    int pushedHeight { 0 };
    ~Pipeline()
    {
        if (!pipeline)
            return;
        gst_element_set_state(pipeline, GST_STATE_NULL);
        if (auto* bus = gst_element_get_bus(pipeline)) {
            gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
            gst_object_unref(bus);
        }
        gst_object_unref(pipeline);
    }
};

namespace {

// What the pipeline's callbacks know of their owner.
struct RunContext {
    std::weak_ptr<GstCameraSource> owner;
    std::uint64_t run;
};

GQuark backgroundWorkQuark()
{
    static GQuark quark = g_quark_from_static_string("cratemill-background-work");
    return quark;
}

}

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
    std::vector<std::filesystem::path> paths;
    std::string failure;
    if (!initializeGStreamer(failure))
        return paths;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* item = devices; item; item = item->next) {
        auto* device = GST_DEVICE(item->data);
        GstStructure* properties = gst_device_get_properties(device);
        if (!properties)
            continue;
        const char* path = gst_structure_get_string(properties, "api.v4l2.path");
        if (!path) {
            const char* api = gst_structure_get_string(properties, "device.api");
            if (api && std::strcmp(api, "v4l2") == 0)
                path = gst_structure_get_string(properties, "device.path");
        }
        if (path && *path)
            paths.emplace_back(path);
        gst_structure_free(properties);
    }
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return paths;
}

bool GstCameraSource::offersTorch(const std::filesystem::path& node)
{
    int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_queryctrl query {};
    query.id = V4L2_CID_FLASH_LED_MODE;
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
    std::shared_ptr<Pipeline> pipeline;
    {
        std::lock_guard lock(m_mutex);
        pipeline = std::move(m_pipeline);
    }
}

void GstCameraSource::install(CaptureDevice& device)
{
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
        auto lit = std::make_shared<std::atomic<bool>>(false);
        device.setTorchHandler([node = m_node, lit](bool on) {
            bool done = switchTorch(node, on);
            if (done)
                lit->store(on);
            return done;
        });
        std::lock_guard lock(m_mutex);
        m_putOutTorch = [node = m_node, lit] {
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
    std::shared_ptr<Pipeline> pipeline;
    std::function<void()> putOutTorch;
    {
        std::lock_guard lock(m_mutex);
        if (m_consumers == 0 || --m_consumers != 0)
            return;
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
        run = m_run;
    }
    if (!hasCamera())
        return;
    std::string failure;
    if (!initializeGStreamer(failure)) {
        fail(run, failure);
        return;
    }

    auto pipeline = std::make_shared<Pipeline>();
    pipeline->pipeline = gst_pipeline_new("camera");
    const char* sourceFactory = m_kind == Kind::Pushed ? "appsrc" : "v4l2src";
    GstElement* source = gst_element_factory_make(sourceFactory, "source");
    GstElement* convert = gst_element_factory_make("videoconvert", "convert");
    GstElement* filter = gst_element_factory_make("capsfilter", "format");
    GstElement* sink = gst_element_factory_make("appsink", "frames");
    if (!pipeline->pipeline || !source || !convert || !filter || !sink) {
        for (auto* element : { source, convert, filter, sink }) {
            if (element)
                gst_object_unref(gst_object_ref_sink(element));
        }
        fail(run, "GStreamer lacks an element of the camera pipeline (v4l2src, appsrc, videoconvert, capsfilter, appsink)");
        return;
    }
    gst_bin_add_many(GST_BIN(pipeline->pipeline), source, convert, filter, sink, nullptr);

    if (m_kind == Kind::Pushed) {
        g_object_set(source, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", TRUE, nullptr);
        pipeline->pushedSource = source;
    } else {
        g_object_set(source, "device", chooseDevice().c_str(), nullptr);
    }
    GstCaps* bgra = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", nullptr);
    g_object_set(filter, "caps", bgra, nullptr);
    gst_caps_unref(bgra);
    // Only the newest frame waits in the sink, and the sink keeps no frame of its own after it
    // has been taken.
    g_object_set(sink, "max-buffers", 1u, "drop", TRUE, "sync", FALSE, "enable-last-sample", FALSE, nullptr);
    if (!gst_element_link_many(source, convert, filter, sink, nullptr)) {
        fail(run, "the camera pipeline could not be linked");
        return;
    }

    GstAppSinkCallbacks callbacks {};
    callbacks.new_sample = [](GstAppSink* appSink, gpointer data) -> GstFlowReturn {
        auto* context = static_cast<RunContext*>(data);
        GstSample* sample = gst_app_sink_pull_sample(appSink);
        if (!sample)
            return GST_FLOW_OK;
        auto owner = context->owner.lock();
        if (owner)
            owner->takeSample(sample, context->run);
        // A pushed frame has been handed on: its work ends now, though the sink may keep the
        // buffer until the next one.
        if (GstBuffer* buffer = gst_sample_get_buffer(sample)) {
            if (auto* token = gst_mini_object_steal_qdata(GST_MINI_OBJECT(buffer), backgroundWorkQuark()))
                delete static_cast<dispatch::BackgroundWork::Token*>(token);
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new RunContext { weak_from_this(), run },
        [](gpointer data) { delete static_cast<RunContext*>(data); });

    GstBus* bus = gst_element_get_bus(pipeline->pipeline);
    gst_bus_set_sync_handler(
        bus,
        [](GstBus*, GstMessage* message, gpointer data) -> GstBusSyncReply {
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
                auto* context = static_cast<RunContext*>(data);
                GError* error = nullptr;
                gchar* debug = nullptr;
                gst_message_parse_error(message, &error, &debug);
                std::string text = error ? error->message : "unknown error";
                if (debug && *debug)
                    text += std::string(" (") + debug + ")";
                if (error)
                    g_error_free(error);
                g_free(debug);
                if (auto owner = context->owner.lock())
                    owner->fail(context->run, text);
            }
            gst_message_unref(message);
            return GST_BUS_DROP;
        },
        new RunContext { weak_from_this(), run }, [](gpointer data) { delete static_cast<RunContext*>(data); });
    gst_object_unref(bus);

    {
        std::lock_guard lock(m_mutex);
        if (run != m_run)
            return;
        m_pipeline = pipeline;
    }
    if (gst_element_set_state(pipeline->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        fail(run, "the camera pipeline could not start");
}

bool GstCameraSource::pushFrame(const gfx::Image& image)
{
    std::shared_ptr<Pipeline> pipeline;
    {
        std::lock_guard lock(m_mutex);
        pipeline = m_pipeline;
    }
    if (!pipeline || !pipeline->pushedSource)
        return false;
    int width = image.pixelWidth();
    int height = image.pixelHeight();
    auto* surface = image.surface();
    if (width <= 0 || height <= 0 || !surface)
        return false;

    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, gsize(width) * gsize(height) * 4, nullptr);
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        if (buffer)
            gst_buffer_unref(buffer);
        return false;
    }
    cairo_surface_flush(surface);
    auto* from = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        std::memcpy(map.data + std::size_t(y) * std::size_t(width) * 4, from + std::size_t(y) * std::size_t(stride), std::size_t(width) * 4);
    gst_buffer_unmap(buffer, &map);
    // The frame is work in flight until its last reference goes, after the sink has handed it on.
    gst_mini_object_set_qdata(GST_MINI_OBJECT(buffer), backgroundWorkQuark(),
        new dispatch::BackgroundWork::Token(dispatch::BackgroundWork::hold()),
        [](gpointer token) { delete static_cast<dispatch::BackgroundWork::Token*>(token); });

    std::lock_guard push(pipeline->pushMutex);
    if (width != pipeline->pushedWidth || height != pipeline->pushedHeight) {
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", "width", G_TYPE_INT, width,
            "height", G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION, 0, 1, nullptr);
        gst_app_src_set_caps(GST_APP_SRC(pipeline->pushedSource), caps);
        gst_caps_unref(caps);
        pipeline->pushedWidth = width;
        pipeline->pushedHeight = height;
    }
    return gst_app_src_push_buffer(GST_APP_SRC(pipeline->pushedSource), buffer) == GST_FLOW_OK;
}

void GstCameraSource::pushFailure(const std::string& message)
{
    std::shared_ptr<Pipeline> pipeline;
    {
        std::lock_guard lock(m_mutex);
        pipeline = m_pipeline;
    }
    if (!pipeline || !pipeline->pushedSource)
        return;
    GError* error = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, message.c_str());
    gst_element_post_message(pipeline->pushedSource, gst_message_new_error(GST_OBJECT(pipeline->pushedSource), error, nullptr));
    g_error_free(error);
}

void GstCameraSource::fail(std::uint64_t run, const std::string& message)
{
    std::shared_ptr<Pipeline> pipeline;
    bool shouldLog;
    CaptureDevice* device;
    {
        std::lock_guard lock(m_mutex);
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

void GstCameraSource::takeSample(void* sample, std::uint64_t run)
{
    auto image = imageFromSample(static_cast<GstSample*>(sample));
    if (!image)
        return;
    std::function<void()> observer;
    CaptureDevice* device;
    {
        std::lock_guard lock(m_mutex);
        if (run != m_run || !m_pipeline)
            return;
        m_frame = image;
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
