#pragma once

#include "platform/rx/Disposable.h"
#include "platform/ui/View.h"

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

namespace ui {
class PanGestureRecognizer;
class TapGestureRecognizer;
}

namespace kit {

class Carousel;

enum class CarouselType { Linear };

// Values a delegate may change through valueForOption.
enum class CarouselOption {
    Wrap,          // 1: the last item is followed by the first (default 0)
    Spacing,       // the item width as a fraction of the carousel's width (default 1)
};

class CarouselDataSource {
public:
    virtual ~CarouselDataSource() = default;
    virtual std::size_t numberOfItemsInCarousel(Carousel&) = 0;
    // The view of an item; `reusingView` is a view that went out of sight, to fill again, or null.
    virtual std::shared_ptr<ui::View> viewForItemAtIndex(Carousel&, std::size_t index, std::shared_ptr<ui::View> reusingView) = 0;
};

class CarouselDelegate {
public:
    virtual ~CarouselDelegate() = default;
    virtual double valueForOption(Carousel&, CarouselOption, double value) { return value; }
    virtual void carouselCurrentItemIndexDidChange(Carousel&) { }
    virtual void didSelectItemAtIndex(Carousel&, std::ptrdiff_t) { }
    virtual void carouselWillBeginDragging(Carousel&) { }
    virtual void carouselDidEndScrollingAnimation(Carousel&) { }
};

// A strip of item views laid side by side (the linear type), one carousel width each, that the
// user drags or the code scrolls; with paging a drag comes to rest on a whole item. Item views
// come from the data source and are reused once out of sight. Every movement runs on the clock
// (dispatch::Clock), on the main loop, so tests drive it with a virtual clock. Main thread only.
class Carousel : public ui::View {
public:
    static constexpr double DecelerationDuration = 0.3;
    static std::shared_ptr<Carousel> create(const gfx::Rect& frame = {});
    ~Carousel() override;

    std::shared_ptr<CarouselDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<CarouselDataSource>& v) { m_dataSource = v; }
    std::shared_ptr<CarouselDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<CarouselDelegate>& v) { m_delegate = v; }

    CarouselType type() const { return m_type; }
    void setType(CarouselType t) { m_type = t; }
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool v) { m_pagingEnabled = v; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool v) { m_scrollEnabled = v; }

    // A finger moves the items / they glide to rest after a drag / a scroll animation runs.
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    bool isScrolling() const { return m_scrolling; }

    // Asks the data source again; keeps the current item when it still exists, else the first.
    void reloadData();
    std::size_t numberOfItems() const { return m_count; }
    // The item nearest the middle; -1 when there are none.
    std::ptrdiff_t currentItemIndex() const;
    void setCurrentItemIndex(std::ptrdiff_t index) { scrollToItemAtIndex(index, 0); }
    // Scrolls to the item over `duration` seconds (at once for 0); with wrap the short way round.
    void scrollToItemAtIndex(std::ptrdiff_t index, double duration);
    // Scrolls on by n items (back for negative n) over `duration` seconds.
    void scrollByNumberOfItems(std::ptrdiff_t n, double duration);

    // The position in items (0 = first item in the middle); fractional while moving.
    double scrollOffset() const { return m_offset; }
    double itemWidth() const;
    bool wraps() const;
    // The views shown, by item index.
    std::shared_ptr<ui::View> itemViewAtIndex(std::size_t index) const;
    std::vector<std::size_t> indexesForVisibleItems() const;
    // Holds the item views.
    const std::shared_ptr<ui::View>& contentView() const { return m_contentView; }

    // The drag as the pan recogniser drives it; tests call these directly. dx is the finger's
    // movement in points; the velocity in points per second.
    void beginDragging();
    void dragBy(double dx);
    void endDragging(double velocity = 0);
    // Tests: a tap on the current item.
    void tapCurrentItem();
    // The recognisers that turn touches into drags and taps.
    const std::shared_ptr<ui::PanGestureRecognizer>& panGestureRecognizer() const { return m_pan; }
    const std::shared_ptr<ui::TapGestureRecognizer>& tapGestureRecognizer() const { return m_tap; }

    void layoutSubviews() override;

protected:
    Carousel() = default;
    friend class ui::View;
    void didCreate() override;

private:
    double optionValue(CarouselOption, double fallback);
    double normalised(double offset) const;
    void setOffset(double offset);
    void layoutItemViews();
    void animateTo(double target, double duration, bool decelerating);
    void stopAnimation();
    void step();
    void finishAnimation();
    void notifyCurrentIndexIfChanged();
    void selectAt(gfx::Point location);

    std::weak_ptr<CarouselDataSource> m_dataSource;
    std::weak_ptr<CarouselDelegate> m_delegate;
    CarouselType m_type { CarouselType::Linear };
    bool m_pagingEnabled { false };
    bool m_scrollEnabled { true };
    bool m_dragging { false };
    bool m_decelerating { false };
    bool m_scrolling { false };
    std::size_t m_count { 0 };
    bool m_wrap { false };
    double m_offset { 0 };
    double m_dragStartOffset { 0 };
    double m_dragTranslation { 0 };
    std::ptrdiff_t m_lastReportedIndex { -1 };

    double m_animationFrom { 0 };
    double m_animationTo { 0 };
    double m_animationStart { 0 };
    double m_animationDuration { 0 };
    std::shared_ptr<rx::Disposable> m_timer;

    std::shared_ptr<ui::View> m_contentView;
    std::map<std::size_t, std::shared_ptr<ui::View>> m_itemViews;
    std::vector<std::shared_ptr<ui::View>> m_reusePool;
    std::shared_ptr<ui::PanGestureRecognizer> m_pan;
    std::shared_ptr<ui::TapGestureRecognizer> m_tap;
};

}
