#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace gfx {
class Image;
}

namespace kit {

enum class AuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

// The camera as the application asks for it: whether there is one, whether it may be used, the
// question put to the user while that is not decided yet, and its live frames. This platform has
// no prompt: there is no camera until one is set up, the status starts not determined (the
// application sets it from the video devices' permissions at start) and a request is answered
// with `userGrantsAccess` (no at first), on a background queue as a phone answers; tests change
// all three. Frames come from a source that the camera's
// owner (or a test) installs: the newest frame, or null while there is none. Thread-safe.
class CaptureDevice {
public:
    static CaptureDevice& video();

    AuthorizationStatus authorizationStatus() const;
    void setAuthorizationStatus(AuthorizationStatus);
    // What the user answers the next requests.
    bool userGrantsAccess() const;
    void setUserGrantsAccess(bool);

    // Not determined: asks (the status becomes authorised or denied) and calls `completion` with
    // the answer on a background queue. Otherwise answers at once on the calling thread:
    // granted only when authorised.
    void requestAccess(std::function<void(bool granted)> completion);

    using FrameSource = std::function<std::shared_ptr<gfx::Image>()>;

    // Whether this machine has a camera to show.
    bool isAvailable() const;
    void setAvailable(bool);
    // The frame the camera sees now; null without a camera or source.
    std::shared_ptr<gfx::Image> currentFrame() const;
    void setFrameSource(FrameSource);

    // Consumers of frames (a live view, a scanner) start the camera while they need frames and
    // stop it when they are done, once each; the camera's owner is told of every start and stop.
    using RunningHandler = std::function<void(bool start)>;
    void startRunning();
    void stopRunning();
    void setRunningHandler(RunningHandler);

    // Those who want every frame as it arrives (a barcode reader) rather than the newest on
    // demand. The camera's owner calls frameArrived for each new frame and runFailed when a run
    // ends because the camera cannot be opened or went away; observers are called on that
    // thread, outside the device's lock.
    using FrameObserver = std::function<void(const std::shared_ptr<gfx::Image>&)>;
    using FailureObserver = std::function<void()>;
    std::uint64_t addObserver(FrameObserver, FailureObserver = nullptr);
    void removeObserver(std::uint64_t);
    void frameArrived(const std::shared_ptr<gfx::Image>&);
    void runFailed();

    // The torch, when the camera has one: the owner installs what switches it (returning whether
    // it did); no handler, no torch.
    using TorchHandler = std::function<bool(bool on)>;
    bool hasTorch() const;
    bool setTorchMode(bool on);
    void setTorchHandler(TorchHandler);

    // No camera, not determined, requests refused, no frames, nobody told of starts and stops,
    // no observers, no torch.
    void resetForTesting();

    CaptureDevice(const CaptureDevice&) = delete;
    CaptureDevice& operator=(const CaptureDevice&) = delete;

private:
    CaptureDevice() = default;
    mutable std::mutex m_mutex;
    AuthorizationStatus m_status { AuthorizationStatus::NotDetermined };
    bool m_userGrantsAccess { false };
    bool m_available { false };
    FrameSource m_frameSource;
    RunningHandler m_runningHandler;
    struct Observer {
        std::uint64_t id;
        FrameObserver frame;
        FailureObserver failure;
    };
    std::vector<Observer> m_observers;
    std::uint64_t m_nextObserver { 1 };
    TorchHandler m_torchHandler;
};

}
