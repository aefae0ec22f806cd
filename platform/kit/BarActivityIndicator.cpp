/*
 * Draws a row of rounded bars in the tint colour inside a square of drawingSize points centred in
 * the view, and gives each bar an endless, reversing vertical squash with a staggered start.
 * didCreate builds the bars once and layoutSubviews places them. startAnimating and stopAnimating
 * add and remove each bar's animation under one key. willMoveToWindow pauses the animations when
 * the view leaves every window and resumes them on return, remembering the pause in
 * m_pausedOffWindow.
 */
#include "platform/kit/BarActivityIndicator.h"

#include "platform/dispatch/Clock.h"
#include "platform/ui/BasicAnimation.h"

namespace kit {

std::shared_ptr<BarActivityIndicator> BarActivityIndicator::create(const gfx::Rect& frame)
{
    return ui::View::make<BarActivityIndicator>(frame);
}

void BarActivityIndicator::didCreate()
{
    // Starts hidden, since hidesWhenStopped starts true and nothing is animating yet.
    setHidden(true);
    for (int i = 0; i < NumberOfBars; ++i) {
        auto bar = ui::View::create();
        bar->setUserInteractionEnabled(false);
        m_bars.push_back(bar);
        addSubview(bar);
    }
    // Gives the freshly made bars the current tint colour.
    tintColorDidChange();
    setNeedsLayout();
}

void BarActivityIndicator::setDrawingSize(double size)
{
    if (m_drawingSize == size)
        return;
    m_drawingSize = size;
    setNeedsLayout();
}

void BarActivityIndicator::setHidesWhenStopped(bool hides)
{
    if (m_hidesWhenStopped == hides)
        return;
    m_hidesWhenStopped = hides;
    if (!m_animating)
        setHidden(hides);
}

void BarActivityIndicator::tintColorDidChange()
{
    auto colour = tintColor();
    for (const auto& bar : m_bars)
        bar->setBackgroundColor(colour);
}

void BarActivityIndicator::layoutSubviews()
{
    auto area = bounds();
    // Bars and gaps of one width each: nine widths for five bars.
    double width = m_drawingSize / (2 * NumberOfBars - 1);
    // With the default 50×30 frame and size 30, each width is 30/9 ≈ 3.33, x = 10 and y = 0, so
    // bar i starts at 10 + 6.67·i and the last bar ends at 40.
    double x = (area.width() - m_drawingSize) / 2;
    double y = (area.height() - m_drawingSize) / 2;
    for (std::size_t i = 0; i < m_bars.size(); ++i) {
        auto& bar = m_bars[i];
        // Setting a frame under a non-identity transform would size the transformed box, so the
        // transform is cleared first and restored afterwards.
        auto transform = bar->transform();
        bar->setTransform({});
        bar->setFrame({ x + width * 2 * static_cast<double>(i), y, width, m_drawingSize });
        bar->setTransform(transform);
        // Half the width turns each end of the bar into a semicircle.
        bar->layer()->setCornerRadius(width / 2);
    }
}

void BarActivityIndicator::startAnimating()
{
    if (m_animating)
        return;
    m_animating = true;
    setHidden(false);
    // One shared start time, so bar i always trails bar 0 by exactly i × BarDelay (0.4 s for the
    // last of five).
    double now = dispatch::Clock::current()->now();
    for (std::size_t i = 0; i < m_bars.size(); ++i) {
        auto scale = ui::BasicAnimation::animationWithKeyPath("transform.scale.y");
        scale->setFromValue(1.0);
        scale->setToValue(SmallestScale);
        // Half a pass shrinking to SmallestScale and, through autoreverse, half growing back: 0.5
        // s each for a 1 s pass.
        scale->setDuration(PassDuration / 2);
        scale->setAutoreverses(true);
        scale->setRepeatCount(ui::BasicAnimation::RepeatForever);
        scale->setBeginTime(now + BarDelay * static_cast<double>(i));
        scale->setTimingFunction(ui::TimingFunction(ui::TimingFunction::Name::EaseInEaseOut));
        m_bars[i]->layer()->addAnimation(scale, ScaleAnimationKey);
    }
}

void BarActivityIndicator::stopAnimating()
{
    // Cleared even when already stopped, so an explicit stop made while out of a window keeps the
    // indicator from restarting when it comes back.
    m_pausedOffWindow = false;
    if (!m_animating)
        return;
    m_animating = false;
    for (const auto& bar : m_bars)
        bar->layer()->removeAnimationForKey(ScaleAnimationKey);
    if (m_hidesWhenStopped)
        setHidden(true);
}

// The bars' endless animations stop while the indicator is out of every window (nothing shows
// them, and a running animation keeps its layer alive) and start again when it comes back.
void BarActivityIndicator::willMoveToWindow(const std::shared_ptr<ui::Window>& newWindow)
{
    ui::View::willMoveToWindow(newWindow);
    if (!newWindow && m_animating) {
        // hidesWhenStopped is switched off around this stop so the pause does not hide the view;
        // the caller's setting is then put back.
        bool hides = m_hidesWhenStopped;
        m_hidesWhenStopped = false;
        stopAnimating();
        m_hidesWhenStopped = hides;
        m_pausedOffWindow = true;
    } else if (newWindow && m_pausedOffWindow) {
        m_pausedOffWindow = false;
        startAnimating();
    }
}

}
