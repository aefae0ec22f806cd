/*
 * Shows a horizontal strip of item views from a data source, positioned by a fractional offset:
 * offset 2.5 sits halfway between items 2 and 3. Dragging, scroll calls and timer-driven easing
 * all move through setOffset. setOffset lays out only the items at the floor and ceiling of the
 * offset, sends the others to a reuse pool and tells the delegate when the rounded item changes.
 * With wrapping, the offset may run outside 0..count during a move and is folded back by
 * normalised at its end.
 */
#include "platform/kit/Carousel.h"

#include "platform/dispatch/Clock.h"
#include "platform/rx/Scheduler.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Timer period of animation steps, about 16.7 ms.
constexpr double FrameInterval = 1.0 / 60;
// Letting go faster than this (points per second) moves on to the next item when paging.
constexpr double FlickVelocity = 200;

double easeInOut(double t)
{
    // Cubic ease-in-out: t = 0.25 gives 0.0625, 0.5 gives 0.5 and 0.75 gives 0.9375.
    return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

double now()
{
    return dispatch::Clock::current()->now();
}

}

std::shared_ptr<Carousel> Carousel::create(const gfx::Rect& frame)
{
    return View::make<Carousel>(frame);
}

Carousel::~Carousel()
{
    if (m_timer)
        m_timer->dispose();
}

void Carousel::didCreate()
{
    View::didCreate();
    m_contentView = ui::View::create(bounds());
    m_contentView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    addSubview(m_contentView);

    // The recognisers hold only a weak reference, so they never keep the carousel alive.
    std::weak_ptr<Carousel> weak = std::static_pointer_cast<Carousel>(shared_from_this());
    m_pan = ui::PanGestureRecognizer::create([weak](ui::GestureRecognizer& recognizer) {
        auto self = weak.lock();
        if (!self)
            return;
        auto& pan = static_cast<ui::PanGestureRecognizer&>(recognizer);
        switch (pan.state()) {
        case ui::GestureRecognizerState::Began:
            self->beginDragging();
            self->dragBy(pan.translationInView().x);
            // The translation is zeroed after each report, so dragBy receives only the change
            // since the previous one.
            pan.setTranslation({});
            break;
        case ui::GestureRecognizerState::Changed:
            self->dragBy(pan.translationInView().x);
            pan.setTranslation({});
            break;
        case ui::GestureRecognizerState::Ended:
        case ui::GestureRecognizerState::Cancelled:
            self->endDragging(pan.velocityInView().x);
            break;
        default:
            break;
        }
    });
    addGestureRecognizer(m_pan);
    m_tap = ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer& recognizer) {
        if (auto self = weak.lock())
            self->selectAt(recognizer.locationInView(self));
    });
    addGestureRecognizer(m_tap);
}

double Carousel::optionValue(CarouselOption option, double fallback)
{
    if (auto d = delegate())
        return d->valueForOption(*this, option, fallback);
    return fallback;
}

double Carousel::itemWidth() const
{
    return bounds().width();
}

bool Carousel::wraps() const
{
    // A single item never wraps, even with the option on.
    return m_wrap && m_count > 1;
}

double Carousel::normalised(double offset) const
{
    if (m_count == 0)
        return 0;
    if (wraps()) {
        double n = double(m_count);
        // With 5 items, 7.2 becomes 2.2 and -0.5 becomes 4.5.
        offset = std::fmod(offset, n);
        if (offset < 0)
            offset += n;
        // A value a rounding step short of the count is the first item again.
        if (n - offset < 1e-9)
            offset = 0;
        return offset;
    }
    // Without wrapping the offset stays between the first and the last item.
    return std::clamp(offset, 0.0, double(m_count - 1));
}

std::ptrdiff_t Carousel::currentItemIndex() const
{
    if (m_count == 0)
        return -1;
    // Rounds to the nearest item: 2.4 is item 2 and 2.5 item 3; with wrapping and 5 items, 4.6
    // rounds to 5 and folds to item 0.
    auto index = std::ptrdiff_t(std::lround(m_offset));
    if (wraps()) {
        auto n = std::ptrdiff_t(m_count);
        index = ((index % n) + n) % n;
    }
    return std::clamp<std::ptrdiff_t>(index, 0, std::ptrdiff_t(m_count) - 1);
}

void Carousel::reloadData()
{
    stopAnimation();
    m_dragging = false;
    for (auto& [index, view] : m_itemViews) {
        view->removeFromSuperview();
        m_reusePool.push_back(view);
    }
    m_itemViews.clear();
    auto source = dataSource();
    m_count = source ? source->numberOfItemsInCarousel(*this) : 0;
    // The wrap option is read only here, so a change in it shows after the next reload.
    m_wrap = optionValue(CarouselOption::Wrap, 0) != 0;
    auto current = m_lastReportedIndex;
    // The last reported item is kept if it still exists; otherwise the carousel returns to item 0.
    m_offset = (current >= 0 && std::size_t(current) < m_count) ? double(current) : 0;
    layoutItemViews();
    notifyCurrentIndexIfChanged();
}

std::shared_ptr<ui::View> Carousel::itemViewAtIndex(std::size_t index) const
{
    auto it = m_itemViews.find(index);
    return it == m_itemViews.end() ? nullptr : it->second;
}

std::vector<std::size_t> Carousel::indexesForVisibleItems() const
{
    std::vector<std::size_t> out;
    double w = itemWidth();
    for (auto& [index, view] : m_itemViews) {
        auto f = view->frame();
        if (!view->isHidden() && f.maxX() > 0 && f.x() < w)
            out.push_back(index);
    }
    return out;
}

void Carousel::layoutSubviews()
{
    View::layoutSubviews();
    layoutItemViews();
}

void Carousel::layoutItemViews()
{
    auto source = dataSource();
    double w = itemWidth();
    double h = bounds().height();
    // With nothing to show, every view goes back to the pool.
    if (!source || m_count == 0 || w <= 0) {
        for (auto& [index, view] : m_itemViews) {
            view->removeFromSuperview();
            m_reusePool.push_back(view);
        }
        m_itemViews.clear();
        return;
    }
    double spacing = optionValue(CarouselOption::Spacing, 1);
    double step = w * spacing;
    // The items in sight, each at the place nearest the middle.
    std::map<std::size_t, double> wanted;
    // With width 300, spacing 1 and offset 2.3, items 2 and 3 are wanted at deltas -0.3 and 0.7,
    // which place them at x = -90 and x = 210.
    auto first = std::ptrdiff_t(std::floor(m_offset));
    auto last = std::ptrdiff_t(std::ceil(m_offset));
    auto n = std::ptrdiff_t(m_count);
    for (auto k = first; k <= last; ++k) {
        std::ptrdiff_t index = k;
        if (wraps())
            index = ((k % n) + n) % n;
        else if (k < 0 || k >= n)
            continue;
        double delta = double(k) - m_offset;
        auto [it, inserted] = wanted.emplace(std::size_t(index), delta);
        if (!inserted && std::abs(delta) < std::abs(it->second))
            it->second = delta;
    }
    // Views whose item left the neighbourhood go to the pool first.
    for (auto it = m_itemViews.begin(); it != m_itemViews.end();) {
        if (!wanted.count(it->first)) {
            it->second->removeFromSuperview();
            m_reusePool.push_back(it->second);
            it = m_itemViews.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [index, delta] : wanted) {
        auto& view = m_itemViews[index];
        if (!view) {
            std::shared_ptr<ui::View> reusing;
            if (!m_reusePool.empty()) {
                reusing = m_reusePool.back();
                m_reusePool.pop_back();
            }
            // The data source is offered a pooled view or null; a null answer is replaced by a
            // plain view, so each wanted slot gets a view.
            view = source->viewForItemAtIndex(*this, index, reusing);
            if (!view)
                view = ui::View::create();
            m_contentView->addSubview(view);
        }
        // Centres an item of width step: with width 300 and spacing 0.8, step is 240 and the item
        // at delta 0 sits at x = 30.
        double x = delta * step + (w - step) / 2;
        view->setFrame({ x, 0, step, h });
    }
}

void Carousel::setOffset(double offset)
{
    m_offset = offset;
    layoutItemViews();
    notifyCurrentIndexIfChanged();
}

void Carousel::notifyCurrentIndexIfChanged()
{
    auto index = currentItemIndex();
    // The delegate hears only of changes, not of every offset.
    if (index == m_lastReportedIndex)
        return;
    m_lastReportedIndex = index;
    // Keeps the carousel alive while the delegate runs, in case the delegate drops the last
    // reference.
    auto keep = std::static_pointer_cast<Carousel>(shared_from_this());
    if (auto d = delegate())
        d->carouselCurrentItemIndexDidChange(*this);
}

void Carousel::scrollToItemAtIndex(std::ptrdiff_t index, double duration)
{
    if (m_count == 0)
        return;
    // An out-of-range index goes to the nearest end.
    double target = double(std::clamp<std::ptrdiff_t>(index, 0, std::ptrdiff_t(m_count) - 1));
    if (wraps()) {
        double n = double(m_count);
        double base = normalised(m_offset);
        double delta = target - base;
        // With 5 items at offset 4, index 0 gives delta -4, which folds to +1, so the carousel
        // moves forward one step to 5 instead of back four; finishing folds 5 to 0.
        if (delta > n / 2)
            delta -= n;
        else if (delta < -n / 2)
            delta += n;
        target = m_offset + delta;
    }
    if (duration <= 0) {
        stopAnimation();
        setOffset(normalised(target));
        return;
    }
    animateTo(target, duration, false);
}

void Carousel::scrollByNumberOfItems(std::ptrdiff_t n, double duration)
{
    if (m_count == 0)
        return;
    // Counts from where a running animation is heading, so quick calls add up: while heading to 3,
    // a further +1 targets 4.
    double target = std::round(m_scrolling || m_decelerating ? m_animationTo : m_offset) + double(n);
    if (!wraps())
        target = std::clamp(target, 0.0, double(m_count - 1));
    if (duration <= 0) {
        stopAnimation();
        setOffset(normalised(target));
        return;
    }
    animateTo(target, duration, false);
}

void Carousel::animateTo(double target, double duration, bool decelerating)
{
    stopAnimation();
    m_animationFrom = m_offset;
    m_animationTo = target;
    m_animationStart = now();
    m_animationDuration = duration;
    m_scrolling = !decelerating;
    m_decelerating = decelerating;
    std::weak_ptr<Carousel> weak = std::static_pointer_cast<Carousel>(shared_from_this());
    // Steps about 60 times a second on the main thread until stopAnimation disposes of the timer.
    m_timer = rx::Scheduler::mainThreadScheduler()->after(FrameInterval, FrameInterval, [weak] {
        if (auto self = weak.lock())
            self->step();
    });
}

void Carousel::stopAnimation()
{
    if (m_timer) {
        m_timer->dispose();
        m_timer.reset();
    }
    m_scrolling = false;
    m_decelerating = false;
}

void Carousel::step()
{
    // A zero duration ends at the first step.
    double t = m_animationDuration > 0 ? (now() - m_animationStart) / m_animationDuration : 1;
    if (t >= 1) {
        finishAnimation();
        return;
    }
    // t is held at 0 in case the clock reads earlier than the start.
    setOffset(m_animationFrom + (m_animationTo - m_animationFrom) * easeInOut(std::max(0.0, t)));
}

void Carousel::finishAnimation()
{
    stopAnimation();
    // A wrapped target such as 5 with 5 items is folded back to 0 here.
    setOffset(normalised(m_animationTo));
    auto keep = std::static_pointer_cast<Carousel>(shared_from_this());
    if (auto d = delegate())
        d->carouselDidEndScrollingAnimation(*this);
}

void Carousel::beginDragging()
{
    if (!m_scrollEnabled || m_count == 0)
        return;
    stopAnimation();
    m_dragging = true;
    m_dragStartOffset = m_offset;
    m_dragTranslation = 0;
    auto keep = std::static_pointer_cast<Carousel>(shared_from_this());
    if (auto d = delegate())
        d->carouselWillBeginDragging(*this);
}

void Carousel::dragBy(double dx)
{
    if (!m_dragging)
        return;
    m_dragTranslation += dx;
    double w = itemWidth();
    // Dragging right (a positive translation) lowers the offset: a drag of one full width moves
    // back by one item.
    double offset = m_dragStartOffset - (w > 0 ? m_dragTranslation / w : 0);
    if (!wraps())
        offset = std::clamp(offset, 0.0, double(m_count - 1));
    setOffset(offset);
}

void Carousel::endDragging(double velocity)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    double target = std::round(m_offset);
    if (m_pagingEnabled) {
        // Paging moves at most one item from where the drag began: from item 2, a leftward flick
        // faster than 200 pt/s reaches 3 even after a short drag, and a long drag still stops at 1
        // or 3.
        double start = std::round(m_dragStartOffset);
        if (velocity < -FlickVelocity)
            target = std::max(target, start + 1);
        else if (velocity > FlickVelocity)
            target = std::min(target, start - 1);
        target = std::clamp(target, start - 1, start + 1);
    }
    if (!wraps())
        target = std::clamp(target, 0.0, double(m_count - 1));
    // Already resting on an item: no animation, only a fold of the offset.
    if (target == m_offset) {
        setOffset(normalised(target));
        return;
    }
    animateTo(target, DecelerationDuration, true);
}

void Carousel::tapCurrentItem()
{
    auto index = currentItemIndex();
    // With no items the index is -1 and nothing is selected.
    if (index < 0)
        return;
    auto keep = std::static_pointer_cast<Carousel>(shared_from_this());
    if (auto d = delegate())
        d->didSelectItemAtIndex(*this, index);
}

void Carousel::selectAt(gfx::Point location)
{
    // The first item view whose frame contains the point is selected; a tap outside every item
    // view selects nothing.
    for (auto& [index, view] : m_itemViews) {
        if (view->frame().contains(location)) {
            auto keep = std::static_pointer_cast<Carousel>(shared_from_this());
            if (auto d = delegate())
                d->didSelectItemAtIndex(*this, std::ptrdiff_t(index));
            return;
        }
    }
}

}
