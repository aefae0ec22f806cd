#include "platform/kit/GstCameraSource.h"

#include "platform/dispatch/Queue.h"
#include "platform/gfx/Image.h"
#include "platform/kit/CaptureDevice.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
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

// One run of the pipeline; destroying it stops the run and waits for its threads.
struct GstCameraSource::Pipeline {
    GstElement* pipeline { nullptr };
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

}

std::shared_ptr<GstCameraSource> GstCameraSource::create(std::string sourceDescription, Logger logger)
{
    return std::shared_ptr<GstCameraSource>(new GstCameraSource(std::move(sourceDescription), std::move(logger)));
}

std::shared_ptr<GstCameraSource> GstCameraSource::fromEnvironment(const std::filesystem::path& deviceFolder, Logger logger)
{
    if (const char* pipeline = std::getenv("CRATEMILL_CAMERA_PIPELINE"); pipeline && *pipeline)
        return create(pipeline, std::move(logger));
    if (auto device = findCaptureDevice(deviceFolder))
        return create("v4l2src device=" + device->string(), std::move(logger));
    return create({}, std::move(logger));
}

std::optional<std::filesystem::path> GstCameraSource::findCaptureDevice(const std::filesystem::path& deviceFolder)
{
    std::vector<std::pair<unsigned long, std::filesystem::path>> nodes;
    std::error_code error;
    for (std::filesystem::directory_iterator it(deviceFolder, error), end; !error && it != end; it.increment(error)) {
        auto name = it->path().filename().string();
        if (name.size() <= 5 || name.compare(0, 5, "video") != 0 || name.size() > 12)
            continue;
        auto digits = name.substr(5);
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        nodes.emplace_back(std::stoul(digits), it->path());
    }
    std::sort(nodes.begin(), nodes.end());
    for (auto& [number, node] : nodes) {
        if (capturesVideo(node))
            return node;
    }
    return std::nullopt;
}

GstCameraSource::GstCameraSource(std::string source, Logger logger)
    : m_source(std::move(source))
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
    device.setAvailable(hasCamera());
    device.setFrameSource([weak]() -> std::shared_ptr<gfx::Image> {
        auto self = weak.lock();
        return self ? self->currentFrame() : nullptr;
    });
    device.setRunningHandler([weak](bool running) {
        if (auto self = weak.lock())
            running ? self->start() : self->stop();
    });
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
    {
        std::lock_guard lock(m_mutex);
        if (m_consumers == 0 || --m_consumers != 0)
            return;
        ++m_run;
        pipeline = std::move(m_pipeline);
        m_frame = nullptr;
    }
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
    auto description = m_source + " ! videoconvert ! video/x-raw,format=BGRA ! appsink name=frames max-buffers=1 drop=true sync=false";
    GError* error = nullptr;
    GstElement* element = gst_parse_launch_full(description.c_str(), nullptr, GST_PARSE_FLAG_FATAL_ERRORS, &error);
    if (!element || error) {
        std::string message = error ? error->message : "the camera pipeline could not be built";
        if (error)
            g_error_free(error);
        if (element)
            gst_object_unref(element);
        fail(run, message);
        return;
    }
    auto pipeline = std::make_shared<Pipeline>();
    pipeline->pipeline = element;

    GstElement* sink = gst_bin_get_by_name(GST_BIN(element), "frames");
    if (!sink) {
        fail(run, "the camera pipeline has no frame sink");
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
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new RunContext { weak_from_this(), run },
        [](gpointer data) { delete static_cast<RunContext*>(data); });
    gst_object_unref(sink);

    GstBus* bus = gst_element_get_bus(element);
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
    if (gst_element_set_state(element, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        fail(run, "the camera pipeline could not start");
}

void GstCameraSource::fail(std::uint64_t run, const std::string& message)
{
    std::shared_ptr<Pipeline> pipeline;
    bool shouldLog;
    {
        std::lock_guard lock(m_mutex);
        if (run != m_run)
            return;
        pipeline = std::move(m_pipeline);
        m_frame = nullptr;
        shouldLog = !m_failureLogged;
        m_failureLogged = true;
    }
    if (shouldLog)
        log("camera: " + message + "; the camera stops");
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
    {
        std::lock_guard lock(m_mutex);
        if (run != m_run || !m_pipeline)
            return;
        m_frame = std::move(image);
        observer = m_frameObserver;
    }
    if (observer)
        observer();
}

}
