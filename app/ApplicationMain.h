#pragma once

// Registers the named screens, launches the application delegate and shows its window in a
// desktop window until it is closed. Returns the process's exit status. Without a display it
// says so in one line, with how to run under Xvfb or SDL's offscreen driver, and returns 1.
//
// CRATEMILL_EXIT_AFTER_FIRST_FRAME=1 prints "cratemill: first frame" once the first frame is
// drawn and ends the process (start-up measurements); CRATEMILL_FIRST_FRAME_PNG=<file> draws the
// first frame into that PNG file instead of a window, prints the same line and ends.
int applicationMain(int argc, char** argv);
