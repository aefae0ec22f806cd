// The camera module (cratemill_camera.so): GStreamer's camera pipelines and ZXing's barcodes,
// behind CameraEngine.

#include "platform/dispatch/BackgroundWork.h"
#include "platform/gfx/Image.h"
#include "platform/kit/detail/CameraEngine.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <mutex>

namespace kit::detail {

namespace {

// GStreamer is set up once per process and stays.
bool initializeGStreamer(std::string& failure)
{
    // The first caller runs gst_init_check, and every later caller from any thread gets the same
    // result and reason. A failed initialisation is never tried again.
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
    // The reason stays empty when initialisation succeeded, so on success this clears the caller's
    // failure text.
    failure = reason;
    return ready;
}

// The frame as an opaque image (cameras have no transparency, so premultiplying changes nothing).
std::shared_ptr<gfx::Image> imageFromSample(GstSample* sample)
{
    GstVideoInfo info;
    // Only BGRA samples are turned into images, since the capsfilter in makePipeline asks for that
    // format. A sample in any other format gives null and is skipped by the sink callback.
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) || GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRA)
        return nullptr;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ))
        return nullptr;
    int width = GST_VIDEO_FRAME_WIDTH(&frame);
    int height = GST_VIDEO_FRAME_HEIGHT(&frame);
    // The frame's width and height decide the surface size; the pixels are copied into it only
    // when cairo could create it.
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        auto* from = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        int fromStride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        cairo_surface_flush(surface);
        auto* to = cairo_image_surface_get_data(surface);
        int toStride = cairo_image_surface_get_stride(surface);
        // Rows are copied one at a time because the frame's stride and cairo's stride can differ.
        // For a 640-pixel row, 2560 bytes are copied. Setting the top byte of each 32-bit pixel,
        // its alpha in ARGB32, to 255 makes the surface read as opaque whatever the source left
        // there.
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(to + y * toStride);
            std::memcpy(row, from + y * fromStride, std::size_t(width) * 4);
            for (int x = 0; x < width; ++x)
                row[x] |= 0xff000000u;
        }
        // Cairo must be told that its pixel data was written directly, or it could keep stale
        // cached state.
        cairo_surface_mark_dirty(surface);
    }
    // The frame is unmapped once the pixels have been copied, so the image keeps no reference to
    // GStreamer's buffer.
    gst_video_frame_unmap(&frame);
    return gfx::Image::adoptSurface(surface, 1.0);
}

// The key under which a pushed buffer carries its background-work token; pushFrame and the sink
// callback must use the same quark.
GQuark backgroundWorkQuark()
{
    static GQuark quark = g_quark_from_static_string("cratemill-background-work");
    return quark;
}

// One run of the pipeline; destroying it sets the pipeline to NULL (waiting for its threads).
class GstPipeline final : public CameraPipeline {
public:
    // The NULL state comes first so the streaming threads stop before anything is released.
    // Clearing the bus sync handler then makes GStreamer free the error Callbacks copy through its
    // destroy notify.
    ~GstPipeline() override
    {
        // The pointer is null only when gst_pipeline_new failed in makePipeline.
        if (!pipeline)
            return;
        gst_element_set_state(pipeline, GST_STATE_NULL);
        if (auto* bus = gst_element_get_bus(pipeline)) {
            gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
            gst_object_unref(bus);
        }
        gst_object_unref(pipeline);
    }

    bool play() override { return gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE; }
    bool pushFrame(const gfx::Image&) override;
    void pushFailure(const std::string& message) override;

    GstElement* pipeline { nullptr };
    // The appsrc of pushed frames (owned by the pipeline), and the size its caps announce.
    GstElement* pushedSource { nullptr };
    // Guards the caps update and the push together, so a frame is never pushed between a size
    // change and the caps that announce it.
    std::mutex pushMutex;
    // Starting at zero makes the first pushed frame always set the caps.
    int pushedWidth { 0 };
    int pushedHeight { 0 };
};

bool GstPipeline::pushFrame(const gfx::Image& image)
{
    // V4L2 pipelines have no appsrc, so pushing into them always fails.
    if (!pushedSource)
        return false;
    int width = image.pixelWidth();
    int height = image.pixelHeight();
    auto* surface = image.surface();
    if (width <= 0 || height <= 0 || !surface)
        return false;

    // The buffer is tightly packed at 4 bytes per pixel with no row padding; 641 by 480 gives
    // 1,230,720 bytes.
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
    // Each row drops cairo's stride padding and lands at y times width times 4 in the buffer.
    for (int y = 0; y < height; ++y)
        std::memcpy(map.data + std::size_t(y) * std::size_t(width) * 4, from + std::size_t(y) * std::size_t(stride), std::size_t(width) * 4);
    gst_buffer_unmap(buffer, &map);
    // The frame is work in flight until its last reference goes, after the sink has handed it on.
    gst_mini_object_set_qdata(GST_MINI_OBJECT(buffer), backgroundWorkQuark(),
        new dispatch::BackgroundWork::Token(dispatch::BackgroundWork::hold()),
        [](gpointer token) { delete static_cast<dispatch::BackgroundWork::Token*>(token); });

    std::lock_guard push(pushMutex);
    // Caps change only with the size. A framerate of 0/1 announces frames that come at no fixed
    // rate.
    if (width != pushedWidth || height != pushedHeight) {
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", "width", G_TYPE_INT, width, "height",
            G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION, 0, 1, nullptr);
        gst_app_src_set_caps(GST_APP_SRC(pushedSource), caps);
        gst_caps_unref(caps);
        pushedWidth = width;
        pushedHeight = height;
    }
    // gst_app_src_push_buffer takes the buffer whatever it returns. Any result other than
    // GST_FLOW_OK, for example while the pipeline is flushing, gives false.
    return gst_app_src_push_buffer(GST_APP_SRC(pushedSource), buffer) == GST_FLOW_OK;
}

// The error is posted on the appsrc's bus, where the sync handler set in makePipeline turns it
// into a call of the error callback, the same path as a real device failure.
void GstPipeline::pushFailure(const std::string& message)
{
    if (!pushedSource)
        return;
    GError* error = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, message.c_str());
    gst_element_post_message(pushedSource, gst_message_new_error(GST_OBJECT(pushedSource), error, nullptr));
    // The message keeps its own copy of the error, so the local one is freed here.
    g_error_free(error);
}

class GstCameraEngine final : public CameraEngine {
public:
    std::vector<std::filesystem::path> monitoredVideoSources() override;
    std::shared_ptr<CameraPipeline> makePipeline(bool pushedFrames, const std::filesystem::path& device, Callbacks callbacks,
        std::string& failure) override;
    std::vector<MachineReadableCode> readBarcodes(const gfx::Image& image) override { return readBarcodesWithZXing(image); }
};

// Gives an empty list when GStreamer cannot start; the failure text is dropped.
std::vector<std::filesystem::path> GstCameraEngine::monitoredVideoSources()
{
    std::vector<std::filesystem::path> paths;
    std::string failure;
    if (!initializeGStreamer(failure))
        return paths;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    // Only devices in the Video/Source class are listed.
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* item = devices; item; item = item->next) {
        auto* device = GST_DEVICE(item->data);
        GstStructure* properties = gst_device_get_properties(device);
        if (!properties)
            continue;
        // Takes the api.v4l2.path property first, and falls back to device.path only when
        // device.api says v4l2; devices with neither are skipped.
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
    // Frees the list and drops the reference to each device in it.
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return paths;
}

std::shared_ptr<CameraPipeline> GstCameraEngine::makePipeline(bool pushedFrames, const std::filesystem::path& device, Callbacks callbacks,
    std::string& failure)
{
    if (!initializeGStreamer(failure))
        return nullptr;

    // Owned by a shared_ptr from the start, so an early return lets the GstPipeline destructor
    // release whatever was built.
    auto pipeline = std::make_shared<GstPipeline>();
    pipeline->pipeline = gst_pipeline_new("camera");
    const char* sourceFactory = pushedFrames ? "appsrc" : "v4l2src";
    GstElement* source = gst_element_factory_make(sourceFactory, "source");
    GstElement* convert = gst_element_factory_make("videoconvert", "convert");
    GstElement* filter = gst_element_factory_make("capsfilter", "format");
    GstElement* sink = gst_element_factory_make("appsink", "frames");
    // The elements are still floating here, so ref_sink followed by unref frees each one. The
    // empty pipeline goes with the GstPipeline destructor.
    if (!pipeline->pipeline || !source || !convert || !filter || !sink) {
        for (auto* element : { source, convert, filter, sink }) {
            if (element)
                gst_object_unref(gst_object_ref_sink(element));
        }
        failure = "GStreamer lacks an element of the camera pipeline (v4l2src, appsrc, videoconvert, capsfilter, appsink)";
        return nullptr;
    }
    // The bin takes the floating references, so from here on the elements go when the pipeline
    // does.
    gst_bin_add_many(GST_BIN(pipeline->pipeline), source, convert, filter, sink, nullptr);

    if (pushedFrames) {
        // The appsrc acts as a live source in time format, stamping each buffer with the clock
        // time at which it is pushed.
        g_object_set(source, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", TRUE, nullptr);
        pipeline->pushedSource = source;
    } else {
        g_object_set(source, "device", device.c_str(), nullptr);
    }
    // The capsfilter makes videoconvert produce BGRA, the only format imageFromSample accepts.
    GstCaps* bgra = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", nullptr);
    g_object_set(filter, "caps", bgra, nullptr);
    gst_caps_unref(bgra);
    // Only the newest frame waits in the sink, and the sink keeps no frame of its own after it
    // has been taken.
    g_object_set(sink, "max-buffers", 1u, "drop", TRUE, "sync", FALSE, "enable-last-sample", FALSE, nullptr);
    // On a link failure the elements already belong to the bin, so returning here frees them
    // through the destructor.
    if (!gst_element_link_many(source, convert, filter, sink, nullptr)) {
        failure = "the camera pipeline could not be linked";
        return nullptr;
    }

    // The callbacks stay with GStreamer until it lets go of the sink and the bus.
    auto* frameCallbacks = new Callbacks(callbacks);
    GstAppSinkCallbacks sinkCallbacks {};
    // Runs on the streaming thread for every frame that reaches the sink and pulls it at once.
    // With max-buffers 1 and drop set, older frames are discarded while a callback is still busy.
    sinkCallbacks.new_sample = [](GstAppSink* appSink, gpointer data) -> GstFlowReturn {
        GstSample* sample = gst_app_sink_pull_sample(appSink);
        if (!sample)
            return GST_FLOW_OK;
        if (auto image = imageFromSample(sample))
            static_cast<Callbacks*>(data)->frame(std::move(image));
        // A pushed frame has been handed on: its work ends now, though the sink may keep the
        // buffer until the next one.
        if (GstBuffer* buffer = gst_sample_get_buffer(sample)) {
            // Stealing the token removes it without running its destroy notify, so it is deleted
            // here. This ends the frame's background work as soon as the frame has been delivered.
            // V4L2 buffers carry no token.
            if (auto* token = gst_mini_object_steal_qdata(GST_MINI_OBJECT(buffer), backgroundWorkQuark()))
                delete static_cast<dispatch::BackgroundWork::Token*>(token);
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &sinkCallbacks, frameCallbacks,
        [](gpointer data) { delete static_cast<Callbacks*>(data); });

    GstBus* bus = gst_element_get_bus(pipeline->pipeline);
    // The handler runs synchronously on whichever thread posts the message, so errors reach the
    // callback with no main loop. The error text is formed as "message (debug)" when debug
    // information exists.
    gst_bus_set_sync_handler(
        bus,
        [](GstBus*, GstMessage* message, gpointer data) -> GstBusSyncReply {
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
                GError* error = nullptr;
                gchar* debug = nullptr;
                gst_message_parse_error(message, &error, &debug);
                std::string text = error ? error->message : "unknown error";
                if (debug && *debug)
                    text += std::string(" (") + debug + ")";
                if (error)
                    g_error_free(error);
                g_free(debug);
                static_cast<Callbacks*>(data)->error(text);
            }
            gst_message_unref(message);
            // Every message is dropped, errors included, so nothing piles up on a bus that no one
            // polls.
            return GST_BUS_DROP;
        },
        new Callbacks(std::move(callbacks)), [](gpointer data) { delete static_cast<Callbacks*>(data); });
    gst_object_unref(bus);
    return pipeline;
}

}

}

// The entry point that the module loader looks up by name. The engine is created on the first call
// and is never destroyed, so every caller gets the same pointer.
extern "C" __attribute__((visibility("default"))) void* cratemill_camera()
{
    static auto* engine = new kit::detail::GstCameraEngine;
    return static_cast<kit::detail::CameraEngine*>(engine);
}
