#pragma once

#include "platform/ui/ScrollViewDelegate.h"

namespace kit {

class SlideView;

// Told about taps and page changes of a SlideView; it also hears the movement of the slide
// view's own scroll view. Every method is optional.
class SlideViewDelegate : public ui::ScrollViewDelegate {
public:
    virtual void slideViewDidClickPageAtIndex(SlideView&, int index) { (void)index; }
    // The view came to rest on a page (after a drag, a scroll or a jump without animation).
    virtual void slideViewDidScrollToPageAtIndex(SlideView&, int index) { (void)index; }
};

}
