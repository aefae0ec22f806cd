#pragma once

#include "platform/dispatch/RunLoop.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/rx/Property.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

#include <vector>

namespace ui {

class PanGestureRecognizer;

// Shows a part of a larger content: the content offset is the bounds origin. A drag (its pan
// recognizer, or simulatePan/dragBy in tests) moves the content, with rubber-banding past the
// edges when bouncing; letting go with speed decelerates exponentially (0.998 per millisecond)
// on the clock, snapping to whole pages when paging, and a content left beyond an edge bounces
// back. contentOffset, contentInset and contentSize are observable properties (priorSignal gives
// the value about to be replaced); frame and center come from View::rx_frame and rx_center.
// A new inset, or a content size that shrinks, takes effect at once: at rest an offset it leaves
// out of range settles at the nearest offset of the new range, a deceleration or a bounce-back
// under way ends inside it, and a finger on the content keeps it where it is until the release
// settles it. An animated scroll (setContentOffset) ends where it was sent.
class ScrollView : public View {
public:
    static constexpr double DecelerationRate = 0.998;
    static constexpr double ScrollAnimationDuration = 0.3;

    static std::shared_ptr<ScrollView> create(const gfx::Rect& frame = {});
    ~ScrollView() override;

    gfx::Size contentSize() const { return m_contentSize.get(); }
    void setContentSize(gfx::Size);
    const rx::Property<gfx::Size>& contentSizeProperty() const { return m_contentSize; }
    rx::Signal<gfx::Size> rx_contentSize() const { return m_contentSize.signal(); }
    gfx::Point contentOffset() const { return m_contentOffset.get(); }
    // Stops any deceleration or running scroll animation. An animated change scrolls over
    // ScrollAnimationDuration and ends with scrollViewDidEndScrollingAnimation.
    void setContentOffset(gfx::Point, bool animated = false);
    gfx::EdgeInsets contentInset() const { return m_contentInset.get(); }
    void setContentInset(const gfx::EdgeInsets&);
    // Where the scroll indicators run, inward from the view's edges.
    gfx::EdgeInsets scrollIndicatorInsets() const { return m_scrollIndicatorInsets; }
    void setScrollIndicatorInsets(const gfx::EdgeInsets& insets) { m_scrollIndicatorInsets = insets; }
    const rx::Property<gfx::Point>& contentOffsetProperty() const { return m_contentOffset; }
    const rx::Property<gfx::EdgeInsets>& contentInsetProperty() const { return m_contentInset; }
    rx::Signal<gfx::Point> rx_contentOffset() const { return m_contentOffset.signal(); }
    rx::Signal<gfx::EdgeInsets> rx_contentInset() const { return m_contentInset.signal(); }

    // The offsets that show the content's edges with the insets around it.
    gfx::Point minimumContentOffset() const;
    gfx::Point maximumContentOffset() const;

    std::shared_ptr<ScrollViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { m_delegate = std::move(d); }

    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool v) { m_pagingEnabled = v; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool v) { m_bounces = v; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool v) { m_alwaysBounceVertical = v; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool v) { m_alwaysBounceHorizontal = v; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool);
    bool showsVerticalScrollIndicator() const { return m_showsVertical; }
    void setShowsVerticalScrollIndicator(bool v) { m_showsVertical = v; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontal; }
    void setShowsHorizontalScrollIndicator(bool v) { m_showsHorizontal = v; }
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool v) { m_scrollsToTop = v; }

    // A finger is down on the content / has moved it / the content moves on its own after a drag.
    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }

    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return m_pan; }

    // Scrolls as little as possible so that the rect (content coordinates) is shown.
    void scrollRectToVisible(const gfx::Rect&, bool animated);
    // Wheel movement scrolls without bouncing; answers false (handing it on) when this view
    // cannot move that way.
    bool scrollWheel(double dx, double dy) override;

    // Tests: a drag through the pan recognizer (finger translations, `interval` s apart).
    bool simulatePan(const std::vector<gfx::Point>& translations, double interval = 1.0 / 60);
    // Tests: a drag by a finger translation, let go with the finger's velocity (points per
    // second, in the finger's direction) in one step.
    void dragBy(double dx, double dy, gfx::Point fingerVelocity = {});

protected:
    ScrollView();
    friend class View;
    void didCreate() override;

    // After every change of the content offset or of the bounds size, before didScroll is sent.
    virtual void contentOffsetDidChange() { }
    // After every change of the content inset (and of the offset it brought into range).
    virtual void contentInsetDidChange() { }
    // Sends the delegate's didScroll; subclasses with richer delegates keep it.
    virtual void sendDidScroll();

    // The drag, as the pan recognizer or the test helpers drive it.
    void beginDrag();
    void moveDrag(gfx::Point fingerTranslation);
    // Finger velocity in points per second.
    void endDrag(gfx::Point fingerVelocity);

    // The range of offsets changed (inset, content or bounds size): an offset at rest outside it
    // settles at the nearest one inside, motion under way ends inside it, a finger keeps it.
    void offsetDidMeetNewRange();

private:
    void applyOffset(gfx::Point);
    void stopMotion();
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    gfx::Point clamped(gfx::Point) const;
    gfx::Point pagedTarget(gfx::Point velocityPerMs) const;
    void startDeceleration(gfx::Point target);
    void decelerationTick();
    void animationTick();

    std::shared_ptr<PanGestureRecognizer> m_pan;
    std::weak_ptr<ScrollViewDelegate> m_delegate;
    rx::Property<gfx::Size> m_contentSize;
    rx::Property<gfx::Point> m_contentOffset;
    rx::Property<gfx::EdgeInsets> m_contentInset;
    gfx::EdgeInsets m_scrollIndicatorInsets;
    bool m_pagingEnabled { false };
    bool m_bounces { true };
    bool m_alwaysBounceVertical { false };
    bool m_alwaysBounceHorizontal { false };
    bool m_scrollEnabled { true };
    bool m_showsVertical { true };
    bool m_showsHorizontal { true };
    bool m_scrollsToTop { true };
    bool m_tracking { false };
    bool m_dragging { false };
    bool m_decelerating { false };
    gfx::Point m_dragStartOffset;
    gfx::Point m_motionFrom;
    gfx::Point m_motionTo;
    double m_motionStart { 0 };
    dispatch::TimerId m_timer { 0 };
    bool m_animating { false };
};

}
