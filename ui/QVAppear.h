#pragma once

// The application-wide look of the navigation bar, set once at start-up before the first window
// shows: titles in the 20-point system font in black, a black bar tint, and the image
// "navigationBackBtn" as the back indicator and its transition mask (the platform's own arrow
// when that image is missing).
class QVAppear {
public:
    static void navigationAppear();
};
