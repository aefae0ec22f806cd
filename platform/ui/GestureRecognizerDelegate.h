#pragma once

#include "platform/ui/Touch.h"

namespace ui {

class GestureRecognizer;

// Optional answers a recognizer asks for; the defaults allow everything and recognise alone.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;

    // Asked as the recognizer is about to leave the possible state; false makes it fail.
    virtual bool shouldBegin(GestureRecognizer&) { return true; }
    // Asked when a touch starts on the recognizer's view; false hides the touch from it.
    virtual bool shouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    // When one of two recognizers on the same touch recognises, the other fails unless either
    // delegate answers true here.
    virtual bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer& /*other*/) { return false; }
};

}
