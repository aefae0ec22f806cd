#include "platform/ui/ScrollView.h"

#include "platform/dispatch/Clock.h"
#include "platform/ui/PanGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Bounce-backs and page snaps settle faster than a free deceleration.
constexpr double SnapRate = 0.99;
constexpr double FrameInterval = 1.0 / 60;
// A release slower than this (points per second) stays on the nearest page.
constexpr double PageFlickVelocity = 200;

double now() { return dispatch::Clock::current()->now(); }

// How far the content follows a finger that pulls it `overshoot` points past an edge.
double rubberBand(double overshoot, double dimension)
{
    if (dimension <= 0)
        return 0;
    return (1 - 1 / (overshoot * 0.55 / dimension + 1)) * dimension;
}

double easeInOut(double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }

}

std::shared_ptr<ScrollView> ScrollView::create(const gfx::Rect& frame) { return View::make<ScrollView>(frame); }

ScrollView::ScrollView() = default;

ScrollView::~ScrollView()
{
    if (m_timer)
        dispatch::RunLoop::main().cancel(m_timer);
}

void ScrollView::didCreate()
{
    setClipsToBounds(true);
    std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(sharedView());
    m_pan = PanGestureRecognizer::create([weak](GestureRecognizer& recognizer) {
        auto self = weak.lock();
        if (!self)
            return;
        auto& pan = static_cast<PanGestureRecognizer&>(recognizer);
        switch (pan.state()) {
        case GestureRecognizerState::Began:
            self->beginDrag();
            self->moveDrag(pan.translationInView());
            break;
        case GestureRecognizerState::Changed:
            self->moveDrag(pan.translationInView());
            break;
        case GestureRecognizerState::Ended:
            self->endDrag(pan.velocityInView());
            break;
        case GestureRecognizerState::Cancelled:
            self->endDrag({});
            break;
        default:
            break;
        }
    });
    m_pan->setCancelsTouchesInView(false);
    addGestureRecognizer(m_pan);
}

void ScrollView::setContentSize(gfx::Size size)
{
    auto old = m_contentSize.get();
    if (size == old)
        return;
    auto keep = sharedView();
    m_contentSize.set(size);
    // Content that grows leaves the offset alone; content that shrinks may leave it beyond the
    // new end, showing nothing of the content.
    if (size.width < old.width || size.height < old.height)
        offsetDidMeetNewRange();
}

void ScrollView::setContentInset(const gfx::EdgeInsets& inset)
{
    if (inset == m_contentInset.get())
        return;
    auto keep = sharedView();
    m_contentInset.set(inset);
    offsetDidMeetNewRange();
    contentInsetDidChange();
}

void ScrollView::offsetDidMeetNewRange()
{
    // A finger on the content keeps it where it is; the release settles it.
    if (m_tracking || m_dragging)
        return;
    auto offset = contentOffset();
    if (m_decelerating) {
        // A page snap keeps its page while that page is still in range.
        if (m_pagingEnabled && clamped(m_motionTo) == m_motionTo)
            return;
        // Bounce-backs aim at the edge nearest to where the content is now; free decelerations
        // and page snaps keep their end inside the new range.
        m_motionTo = m_animating && !m_pagingEnabled ? clamped(offset) : clamped(m_motionTo);
        m_motionFrom = offset;
        m_motionStart = now();
        if (std::abs(m_motionTo.x - offset.x) < 0.5 && std::abs(m_motionTo.y - offset.y) < 0.5) {
            auto target = m_motionTo;
            stopMotion();
            applyOffset(target);
            if (auto d = delegate())
                d->scrollViewDidEndDecelerating(*this);
        }
        return;
    }
    // An animated scroll ends where it was sent.
    if (m_timer)
        return;
    auto target = clamped(offset);
    if (target != offset)
        applyOffset(target);
}

void ScrollView::setScrollEnabled(bool enabled)
{
    if (enabled == m_scrollEnabled)
        return;
    m_scrollEnabled = enabled;
    m_pan->setEnabled(enabled);
}

gfx::Point ScrollView::minimumContentOffset() const
{
    auto inset = contentInset();
    return { -inset.left, -inset.top };
}

gfx::Point ScrollView::maximumContentOffset() const
{
    auto inset = contentInset();
    auto size = bounds().size;
    auto min = minimumContentOffset();
    return { std::max(min.x, m_contentSize.get().width + inset.right - size.width),
        std::max(min.y, m_contentSize.get().height + inset.bottom - size.height) };
}

bool ScrollView::canScrollHorizontally() const
{
    return m_alwaysBounceHorizontal || maximumContentOffset().x > minimumContentOffset().x;
}

bool ScrollView::canScrollVertically() const
{
    return m_alwaysBounceVertical || maximumContentOffset().y > minimumContentOffset().y;
}

gfx::Point ScrollView::clamped(gfx::Point p) const
{
    auto min = minimumContentOffset();
    auto max = maximumContentOffset();
    return { std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y) };
}

void ScrollView::applyOffset(gfx::Point offset)
{
    if (offset == contentOffset())
        return;
    auto keep = sharedView();
    setBounds({ offset, bounds().size });
    m_contentOffset.set(offset);
    contentOffsetDidChange();
    sendDidScroll();
}

void ScrollView::sendDidScroll()
{
    if (auto d = delegate())
        d->scrollViewDidScroll(*this);
}

void ScrollView::stopMotion()
{
    if (m_timer)
        dispatch::RunLoop::main().cancel(m_timer);
    m_timer = 0;
    m_decelerating = false;
    m_animating = false;
}

void ScrollView::setContentOffset(gfx::Point offset, bool animated)
{
    stopMotion();
    if (!animated || offset == contentOffset()) {
        applyOffset(offset);
        return;
    }
    m_animating = true;
    m_motionFrom = contentOffset();
    m_motionTo = offset;
    m_motionStart = now();
    std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(sharedView());
    m_timer = dispatch::RunLoop::main().scheduleRepeating(FrameInterval, [weak] {
        if (auto self = weak.lock())
            self->animationTick();
    });
}

void ScrollView::animationTick()
{
    auto keep = sharedView();
    double t = (now() - m_motionStart) / ScrollAnimationDuration;
    if (t < 1) {
        double e = easeInOut(t);
        applyOffset({ m_motionFrom.x + (m_motionTo.x - m_motionFrom.x) * e, m_motionFrom.y + (m_motionTo.y - m_motionFrom.y) * e });
        return;
    }
    stopMotion();
    applyOffset(m_motionTo);
    if (auto d = delegate())
        d->scrollViewDidEndScrollingAnimation(*this);
}

void ScrollView::beginDrag()
{
    auto keep = sharedView();
    stopMotion();
    m_tracking = true;
    m_dragging = true;
    m_dragStartOffset = contentOffset();
    if (auto d = delegate())
        d->scrollViewWillBeginDragging(*this);
}

void ScrollView::moveDrag(gfx::Point translation)
{
    if (!m_dragging)
        return;
    auto min = minimumContentOffset();
    auto max = maximumContentOffset();
    auto size = bounds().size;
    auto follow = [this](double raw, double lo, double hi, double dimension) {
        if (raw < lo)
            return m_bounces ? lo - rubberBand(lo - raw, dimension) : lo;
        if (raw > hi)
            return m_bounces ? hi + rubberBand(raw - hi, dimension) : hi;
        return raw;
    };
    gfx::Point offset = contentOffset();
    if (canScrollHorizontally())
        offset.x = follow(m_dragStartOffset.x - translation.x, min.x, max.x, size.width);
    if (canScrollVertically())
        offset.y = follow(m_dragStartOffset.y - translation.y, min.y, max.y, size.height);
    applyOffset(offset);
}

gfx::Point ScrollView::pagedTarget(gfx::Point velocity) const
{
    auto size = bounds().size;
    auto offset = contentOffset();
    auto axis = [](double position, double start, double v, double page, double lo, double hi) {
        if (page <= 0)
            return position;
        double startPage = std::round(start / page);
        double exact = position / page;
        double target;
        if (v * 1000 > PageFlickVelocity)
            target = std::floor(exact) + 1;
        else if (v * 1000 < -PageFlickVelocity)
            target = std::ceil(exact) - 1;
        else
            target = std::round(exact);
        target = std::clamp(target, startPage - 1, startPage + 1);
        return std::clamp(target * page, lo, hi);
    };
    auto min = minimumContentOffset();
    auto max = maximumContentOffset();
    return { axis(offset.x, m_dragStartOffset.x, velocity.x, size.width, min.x, max.x),
        axis(offset.y, m_dragStartOffset.y, velocity.y, size.height, min.y, max.y) };
}

void ScrollView::endDrag(gfx::Point fingerVelocity)
{
    if (!m_dragging)
        return;
    auto keep = sharedView();
    gfx::Point velocity { canScrollHorizontally() ? -fingerVelocity.x / 1000 : 0,
        canScrollVertically() ? -fingerVelocity.y / 1000 : 0 };
    auto offset = contentOffset();
    gfx::Point target;
    if (m_pagingEnabled) {
        target = pagedTarget(velocity);
    } else {
        double reach = DecelerationRate / (1 - DecelerationRate);
        target = clamped({ offset.x + velocity.x * reach, offset.y + velocity.y * reach });
    }
    if (auto d = delegate())
        d->scrollViewWillEndDragging(*this, velocity, target);
    m_tracking = false;
    m_dragging = false;
    bool willDecelerate = std::abs(target.x - offset.x) >= 0.5 || std::abs(target.y - offset.y) >= 0.5;
    if (auto d = delegate())
        d->scrollViewDidEndDragging(*this, willDecelerate);
    if (!willDecelerate) {
        applyOffset(target);
        return;
    }
    m_decelerating = true;
    if (auto d = delegate())
        d->scrollViewWillBeginDecelerating(*this);
    if (m_decelerating)
        startDeceleration(target);
}

void ScrollView::startDeceleration(gfx::Point target)
{
    auto offset = contentOffset();
    auto min = minimumContentOffset();
    auto max = maximumContentOffset();
    bool outside = offset.x < min.x || offset.y < min.y || offset.x > max.x || offset.y > max.y;
    m_motionFrom = offset;
    m_motionTo = target;
    m_motionStart = now();
    m_animating = m_pagingEnabled || outside;
    std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(sharedView());
    m_timer = dispatch::RunLoop::main().scheduleRepeating(FrameInterval, [weak] {
        if (auto self = weak.lock())
            self->decelerationTick();
    });
}

void ScrollView::decelerationTick()
{
    auto keep = sharedView();
    double rate = m_animating ? SnapRate : DecelerationRate;
    double left = std::pow(rate, (now() - m_motionStart) * 1000);
    gfx::Point next { m_motionTo.x - (m_motionTo.x - m_motionFrom.x) * left, m_motionTo.y - (m_motionTo.y - m_motionFrom.y) * left };
    if (std::abs(next.x - m_motionTo.x) >= 0.5 || std::abs(next.y - m_motionTo.y) >= 0.5) {
        applyOffset(next);
        return;
    }
    auto target = m_motionTo;
    stopMotion();
    applyOffset(target);
    if (auto d = delegate())
        d->scrollViewDidEndDecelerating(*this);
}

void ScrollView::scrollRectToVisible(const gfx::Rect& rect, bool animated)
{
    auto visible = bounds();
    auto offset = visible.origin;
    if (rect.maxX() > visible.maxX())
        offset.x = rect.maxX() - visible.width();
    if (rect.minX() < offset.x)
        offset.x = rect.minX();
    if (rect.maxY() > visible.maxY())
        offset.y = rect.maxY() - visible.height();
    if (rect.minY() < offset.y)
        offset.y = rect.minY();
    setContentOffset(clamped(offset), animated);
}

bool ScrollView::scrollWheel(double dx, double dy)
{
    if (!m_scrollEnabled || m_dragging)
        return View::scrollWheel(dx, dy);
    auto offset = contentOffset();
    auto target = clamped({ offset.x + dx, offset.y + dy });
    if (target == offset)
        return View::scrollWheel(dx, dy);
    stopMotion();
    applyOffset(target);
    return true;
}

bool ScrollView::simulatePan(const std::vector<gfx::Point>& translations, double interval)
{
    return m_scrollEnabled && m_pan->simulatePan(translations, interval);
}

void ScrollView::dragBy(double dx, double dy, gfx::Point fingerVelocity)
{
    if (!m_scrollEnabled)
        return;
    auto keep = sharedView();
    beginDrag();
    moveDrag({ dx, dy });
    endDrag(fingerVelocity);
}

}
