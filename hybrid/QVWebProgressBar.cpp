/*
 * Draws load progress as a strip whose width follows `setProgress` and fades it when the load
 * completes.
 */
#include "hybrid/QVWebProgressBar.h"

#include "ui/UIColor+TRBK.h"

#include <algorithm>

std::shared_ptr<QVWebProgressBar> QVWebProgressBar::create(const gfx::Rect& frame)
{
    return View::make<QVWebProgressBar>(frame);
}

void QVWebProgressBar::didCreate()
{
    setUserInteractionEnabled(false);
    // The strip starts with zero width and invisible, until the first progress shows it.
    m_bar = ui::View::create({ 0, 0, 0, bounds().height() });
    m_bar->setBackgroundColor(C12());
    m_bar->setAlpha(0);
    addSubview(m_bar);
}

void QVWebProgressBar::setProgress(double progress, bool animated)
{
    progress = std::clamp(progress, 0.0, 1.0);
    // Only growth is animated, so a new load that starts lower jumps back at once.
    bool growing = progress > m_progress;
    m_progress = progress;
    // The animations are kept by the bar's own layer: they hold it weakly.
    std::weak_ptr<ui::View> weakBar = m_bar;
    double width = bounds().width() * progress;
    double height = bounds().height();
    auto grow = [weakBar, width, height] {
        if (auto bar = weakBar.lock()) {
            bar->setFrame({ 0, 0, width, height });
            bar->setAlpha(1);
        }
    };
    if (animated && growing)
        View::animate(0.1, grow);
    else
        grow();
    // At 1.0 the strip fades out and, only if the fade finishes, its width returns to zero so the
    // next load grows from the left.
    if (progress >= 1.0) {
        View::animate(
            animated ? 0.27 : 0, 0.1, {},
            [weakBar] {
                if (auto bar = weakBar.lock())
                    bar->setAlpha(0);
            },
            [weakBar](bool finished) {
                if (auto bar = weakBar.lock(); bar && finished)
                    bar->setFrame({ 0, 0, 0, bar->frame().height() });
            });
    }
}

void QVWebProgressBar::layoutSubviews()
{
    View::layoutSubviews();
    // At 1.0 the frame is left alone so a layout pass does not stretch the fading strip again.
    if (m_progress < 1.0)
        m_bar->setFrame({ 0, 0, bounds().width() * m_progress, bounds().height() });
}
