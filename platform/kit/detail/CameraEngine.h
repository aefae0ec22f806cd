#pragma once

#include "platform/kit/BarcodeReader.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gfx {
class Image;
}

// Internal to platform/kit.
namespace kit::detail {

// One run of the camera's pipeline: from the source to BGRA frames. Destroying it stops it (and
// waits for its streaming thread).
class CameraPipeline {
public:
    virtual ~CameraPipeline() = default;
    // Sets it playing; false when it cannot start.
    virtual bool play() = 0;
    // Pushed frames: hands the picture on; false when the pipeline does not take it.
    virtual bool pushFrame(const gfx::Image&) = 0;
    // Pushed frames: the source fails as a camera that goes away does.
    virtual void pushFailure(const std::string& message) = 0;
};

// What the camera module offers: GStreamer's camera pipelines and ZXing's barcode reading. The
// module ("cratemill_camera") is loaded the first time a camera starts or a picture is read.
class CameraEngine {
public:
    // The module's engine, loaded first when it is not yet (any thread); null, with the reason in
    // `failure`, when the module or a library it needs cannot be loaded.
    static CameraEngine* load(std::string* failure = nullptr);

    // The device nodes of the V4L2 video sources GStreamer's device monitor reports, in its order.
    virtual std::vector<std::filesystem::path> monitoredVideoSources() = 0;

    // Called on GStreamer's threads: a new frame, or an error that ends the run.
    struct Callbacks {
        std::function<void(std::shared_ptr<gfx::Image>)> frame;
        std::function<void(const std::string& message)> error;
    };
    // A pipeline from the V4L2 device (or, for pushed frames, from an appsrc) to BGRA frames, not
    // yet playing; null, with the reason in `failure`, when it cannot be built.
    virtual std::shared_ptr<CameraPipeline> makePipeline(bool pushedFrames, const std::filesystem::path& device, Callbacks,
        std::string& failure)
        = 0;

    virtual std::vector<MachineReadableCode> readBarcodes(const gfx::Image&) = 0;

protected:
    ~CameraEngine() = default;
};

// Inside the module.
std::vector<MachineReadableCode> readBarcodesWithZXing(const gfx::Image&);

}
