#include "app/ApplicationMain.h"

#include "app/AppDelegate.h"
#include "app/EngineWarmUp.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/kit/CaptureDevice.h"
#include "platform/kit/GstCameraSource.h"
#include "platform/render/Renderer.h"
#include "platform/render/WindowHost.h"
#include "shell/ShellScenes.h"

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>

namespace {

bool environmentFlag(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value && std::string(value) != "0";
}

// A desktop to show the window on, or SDL told which video driver to use.
bool haveDisplay()
{
    for (auto name : { "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER" }) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

void sayNoDisplay(const std::string& reason)
{
    std::fprintf(stderr,
        "cratemill: no display available (%s); run it under Xvfb (xvfb-run -a tools/run) or with SDL's offscreen driver "
        "(SDL_VIDEODRIVER=offscreen tools/run).\n",
        reason.c_str());
}

// Pixel buffers of a window's size (a layer drawn at part opacity, decoded pictures) come and go
// with the frames. glibc maps big blocks of their own and, after the first one is freed, raises
// that size to the freed block's, so every later buffer stays in the heap once freed: the size
// stays fixed here, and freed buffers go back to the system.
void tuneAllocator()
{
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

// The camera, when this machine has one: found now, running only while a screen shows it.
// Whether it may be used follows the video devices' permissions: there is nobody to ask.
void setUpCamera()
{
    auto camera = kit::GstCameraSource::fromSystem();
    camera->install(kit::CaptureDevice::video());
    kit::CaptureDevice::video().setAuthorizationStatus(kit::GstCameraSource::deviceAuthorization());
}

}

std::unique_ptr<ApplicationWindow> launchApplicationWindow(std::string& error, bool warmUpEngines)
{
    tuneAllocator();
    setUpCamera();
    // The thread that asks for the main loop first is the main thread.
    dispatch::RunLoop::main();
    registerApplicationScenes();
    auto application = std::make_unique<ApplicationWindow>();
    // The engines load when a screen first needs them, and are warmed up ahead of that once the
    // operator comes near the payment page or a script screen.
    if (warmUpEngines)
        application->warmUp = EngineWarmUp::watch();
    application->heapTrim = HeapTrim::watch();
    application->delegate = AppDelegate::create();
    application->delegate->didFinishLaunchingWithOptions();
    application->host = render::WindowHost::create(application->delegate->window());
    if (!application->host) {
        error = render::WindowHost::lastError();
        return nullptr;
    }
    application->host->start();
    return application;
}

int applicationMain(int, char**)
{
    // The first frame drawn into a PNG instead of a window (no display needed).
    if (const char* png = std::getenv("CRATEMILL_FIRST_FRAME_PNG"); png && *png) {
        tuneAllocator();
        setUpCamera();
        auto& loop = dispatch::RunLoop::main();
        registerApplicationScenes();
        auto delegate = AppDelegate::create();
        delegate->didFinishLaunchingWithOptions();
        loop.runUntilIdle();
        if (!render::renderToPNG(*delegate->window(), png)) {
            std::fprintf(stderr, "cratemill: could not write %s\n", png);
            return 1;
        }
        std::puts("cratemill: first frame");
        std::fflush(stdout);
        return 0;
    }
    if (!haveDisplay()) {
        sayNoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
        return 1;
    }

    std::string error;
    auto application = launchApplicationWindow(error);
    if (!application) {
        sayNoDisplay(error);
        return 1;
    }
    auto& loop = dispatch::RunLoop::main();
    auto host = application->host;
    if (environmentFlag("CRATEMILL_EXIT_AFTER_FIRST_FRAME")) {
        dispatch::TimerId watch = 0;
        watch = loop.scheduleRepeating(0.002, [&] {
            if (host->framesDrawn() == 0)
                return;
            loop.cancel(watch);
            std::puts("cratemill: first frame");
            std::fflush(stdout);
            loop.quit();
        });
    }
    host->run();
    host->stop();
    return 0;
}
