#pragma once

#include "app/AppDelegate.h"
#include "app/EngineWarmUp.h"
#include "app/HeapTrim.h"
#include "platform/render/WindowHost.h"

#include <memory>
#include <string>

// Registers the named screens, launches the application delegate and shows its window in a
// desktop window until it is closed. Returns the process's exit status. Without a display it
// says so in one line, with how to run under Xvfb or SDL's offscreen driver, and returns 1.
//
// CRATEMILL_EXIT_AFTER_FIRST_FRAME=1 prints "cratemill: first frame" once the first frame is
// drawn and ends the process (start-up measurements); CRATEMILL_FIRST_FRAME_PNG=<file> draws the
// first frame into that PNG file instead of a window, prints the same line and ends.
int applicationMain(int argc, char** argv);

// The application launched in a desktop window, as applicationMain launches it: the camera set
// up, the named screens registered, the delegate launched and its window shown by a window host
// whose frame timer runs, and the engines' warm-up waiting for a screen near the payment page or
// a script screen (EngineWarmUp; nothing of the web engine or the script runtime is loaded at
// start, after login or on the four tabs), and the heap trimmed whenever the screens settle
// (HeapTrim). The caller runs the main loop (benchmarks drive the screens meanwhile).
struct ApplicationWindow {
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<render::WindowHost> host;
    // Null without the warm-up.
    std::shared_ptr<EngineWarmUp> warmUp;
    std::shared_ptr<HeapTrim> heapTrim;
};
// Null, with the reason in `error`, when no window can be opened. Without `warmUpEngines` the
// engines load only when a screen needs them (measurements of what the warm-up costs).
std::unique_ptr<ApplicationWindow> launchApplicationWindow(std::string& error, bool warmUpEngines = true);
