#pragma once

#include "platform/gfx/Point.h"

#include <memory>

namespace ui {

class ScrollView;

// Told about a scroll view's movement. Every method is optional. Velocities are in content
// points per millisecond (positive: the offset grows).
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;

    virtual void scrollViewDidScroll(ScrollView&) { }
    virtual void scrollViewWillBeginDragging(ScrollView&) { }
    // `targetContentOffset` is where the deceleration will end; the delegate may move it.
    virtual void scrollViewWillEndDragging(ScrollView&, gfx::Point velocity, gfx::Point& targetContentOffset)
    {
        (void)velocity;
        (void)targetContentOffset;
    }
    virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) { (void)willDecelerate; }
    virtual void scrollViewWillBeginDecelerating(ScrollView&) { }
    virtual void scrollViewDidEndDecelerating(ScrollView&) { }
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) { }
};

}
