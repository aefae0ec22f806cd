/*
 * Feeds camera frames, through a device observer, to a single background reader and reports the
 * codes found, frame arrivals and failures on the main loop. The capture and the device's threads
 * share one Shared block under its mutex. Every posted task carries a run number, so stopRunning,
 * by zeroing it, silences anything still queued. A weak owner pointer keeps those tasks from
 * holding the capture alive. frameShown allows one pending frame announcement at a time, and
 * reading keeps a single readFrames loop draining waiting, which holds only the newest frame.
 */
#include "platform/kit/BarcodeCapture.h"

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/gfx/Image.h"

#include <mutex>

namespace kit {

namespace {

// Gives each start a new nonzero number, so tasks from an earlier run never match a later one; it
// is called only from startRunning.
std::uint64_t nextRun()
{
    static std::uint64_t counter = 0;
    return ++counter;
}

}

// What the device's threads and the readers share with the capture.
struct BarcodeCapture::Shared {
    // Weak, so queued tasks never keep a destroyed capture alive; they lock it and drop their work
    // if it is gone.
    std::weak_ptr<BarcodeCapture> owner;
    std::mutex mutex;
    // The run that frames belong to; 0 once stopped.
    std::uint64_t run { 0 };
    // True while a readFrames loop is running, so only one is posted at a time.
    bool reading { false };
    std::shared_ptr<gfx::Image> waiting;
    // True when no frame announcement is waiting on the main loop; it starts true so the first
    // frame gets announced.
    bool frameShown { true };
};

std::shared_ptr<BarcodeCapture> BarcodeCapture::create(CaptureDevice& device)
{
    auto capture = std::shared_ptr<BarcodeCapture>(new BarcodeCapture(device));
    capture->m_shared = std::make_shared<Shared>();
    // The weak back-pointer can only be set once a shared_ptr owns the capture.
    capture->m_shared->owner = capture;
    return capture;
}

BarcodeCapture::~BarcodeCapture()
{
    // Stops a running capture so its observer leaves the device and the device's start is matched
    // by a stop.
    stopRunning();
}

void BarcodeCapture::startRunning()
{
    if (m_run)
        return;
    m_run = nextRun();
    auto shared = m_shared;
    {
        // Resets the shared state for this run before the observer exists, so the new run never
        // sees a leftover frame or a stuck announcement flag.
        std::lock_guard lock(shared->mutex);
        shared->run = m_run;
        shared->waiting = nullptr;
        shared->frameShown = true;
    }
    std::uint64_t run = m_run;
    m_observer = m_device.addObserver(
        [shared, run](const std::shared_ptr<gfx::Image>& frame) {
            if (!frame)
                return;
            bool startReader = false;
            bool announce = false;
            {
                std::lock_guard lock(shared->mutex);
                // Frames from a stopped or earlier run are dropped here, under the lock.
                if (shared->run != run)
                    return;
                // Replaces any frame not yet read, so only the newest waits.
                shared->waiting = frame;
                startReader = !shared->reading;
                shared->reading = true;
                // If an announcement is already queued, frameShown is false and this frame adds
                // none; the queued one will show currentFrame anyway.
                announce = shared->frameShown;
                shared->frameShown = false;
            }
            if (startReader)
                dispatch::Queue::global().post([shared] { readFrames(shared); });
            if (announce) {
                dispatch::RunLoop::main().post([shared, run] {
                    auto owner = shared->owner.lock();
                    {
                        std::lock_guard lock(shared->mutex);
                        // Cleared before the handler runs, so a frame arriving during the call may
                        // queue the next announcement.
                        shared->frameShown = true;
                    }
                    if (owner && owner->m_run == run && owner->m_frameHandler)
                        owner->m_frameHandler();
                });
            }
        },
        [shared, run] {
            dispatch::RunLoop::main().post([shared, run] {
                auto owner = shared->owner.lock();
                if (owner && owner->m_run == run && owner->m_failureHandler) {
                    auto keep = owner;
                    owner->m_failureHandler();
                }
            });
        });
    // Started after the observer is in place, so the first frames reach it.
    m_device.startRunning();
}

void BarcodeCapture::stopRunning()
{
    if (!m_run)
        return;
    // Zeroing m_run first makes every task already posted for this run drop its result on the main
    // loop.
    m_run = 0;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->run = 0;
        m_shared->waiting = nullptr;
    }
    m_device.removeObserver(m_observer);
    m_observer = 0;
    m_device.stopRunning();
}

void BarcodeCapture::readFrames(const std::shared_ptr<Shared>& shared)
{
    while (true) {
        std::shared_ptr<gfx::Image> frame;
        std::uint64_t run;
        {
            std::lock_guard lock(shared->mutex);
            // Takes the newest frame and empties the slot. An empty slot or a stopped run ends the
            // loop and clears reading under the same lock, so a frame arriving just after posts a
            // fresh reader.
            frame = std::move(shared->waiting);
            shared->waiting = nullptr;
            run = shared->run;
            if (!frame || !run) {
                shared->reading = false;
                return;
            }
        }
        auto codes = BarcodeReader::read(*frame);
        // A frame without codes reports nothing, and the loop goes on to the next frame.
        if (codes.empty())
            continue;
        // Carries the run this frame was read under; if the capture stopped or restarted
        // meanwhile, the handler is skipped.
        dispatch::RunLoop::main().post([shared, run, codes = std::move(codes)] {
            auto owner = shared->owner.lock();
            if (!owner || owner->m_run != run || !owner->m_codesHandler)
                return;
            auto keep = owner;
            owner->m_codesHandler(codes);
        });
    }
}

void BarcodeCapture::readImage(std::shared_ptr<gfx::Image> image, std::function<void(std::vector<MachineReadableCode>)> completion)
{
    dispatch::Queue::global().post([image = std::move(image), completion = std::move(completion)] {
        // A null image yields an empty list without reading, and the completion still runs.
        auto codes = image ? BarcodeReader::read(*image) : std::vector<MachineReadableCode> {};
        dispatch::RunLoop::main().post([completion, codes = std::move(codes)] {
            if (completion)
                completion(codes);
        });
    });
}

}
