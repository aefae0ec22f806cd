/*
 * Shows a busy panel over a view and runs its show and hide lifecycle. The static helpers look
 * only at a view's direct subviews, where later subviews sit on top. show() resets the state
 * flags, bumps a generation counter and fades alpha to 1. hide() either waits out the minimum show
 * time on a main-loop timer or goes straight to hideNow(), which fades out and then calls done().
 * done() is the one end point: it marks the HUD finished, stops the spinner, removes it if asked
 * and runs the completion once.
 */
#include "platform/kit/ProgressHUD.h"

#include "platform/dispatch/Clock.h"
#include "platform/ui/AutoresizingMask.h"

#include <algorithm>

namespace kit {

namespace {

constexpr double Margin = 20;
constexpr double Padding = 4;
// Labels get the view's width minus 80, for example 240 points in a 320-point view.
constexpr double MaxLabelWidthInset = 4 * Margin;

double now()
{
    return dispatch::Clock::current()->now();
}

}

std::shared_ptr<ProgressHUD> ProgressHUD::create(const std::shared_ptr<ui::View>& view)
{
    // A null view gives an empty frame; the autoresizing mask set in didCreate then makes it
    // follow its superview's size.
    return ui::View::make<ProgressHUD>(view ? view->bounds() : gfx::Rect {});
}

void ProgressHUD::didCreate()
{
    setBackgroundColor(gfx::Color::clear());
    // Starts invisible; show() fades it in.
    setAlpha(0);
    setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);

    m_bezel = ui::View::create();
    m_bezel->setBackgroundColor(gfx::Color::fromWhite(0, 0.8));
    m_bezel->layer()->setCornerRadius(10);
    m_bezel->setClipsToBounds(true);
    addSubview(m_bezel);

    m_indicator = ui::ActivityIndicatorView::create(ui::ActivityIndicatorView::Style::WhiteLarge);
    m_bezel->addSubview(m_indicator);

    m_label = ui::Label::create();
    m_label->setFont(gfx::Font::boldSystemFontOfSize(16));
    m_label->setTextColor(gfx::Color::white());
    m_label->setTextAlignment(gfx::TextAlignment::Center);
    m_bezel->addSubview(m_label);

    m_detailsLabel = ui::Label::create();
    m_detailsLabel->setFont(gfx::Font::boldSystemFontOfSize(12));
    m_detailsLabel->setTextColor(gfx::Color::white());
    m_detailsLabel->setTextAlignment(gfx::TextAlignment::Center);
    // Zero lines lets the details text wrap to as many lines as it needs within maxWidth.
    m_detailsLabel->setNumberOfLines(0);
    m_bezel->addSubview(m_detailsLabel);

    // The default mode is Indeterminate, so this starts the spinner right away.
    updateIndicators();
}

ProgressHUD::~ProgressHUD()
{
    cancelTimers();
}

void ProgressHUD::cancelTimers()
{
    if (m_hideTimer)
        dispatch::RunLoop::main().cancel(m_hideTimer);
    if (m_minShowTimer)
        dispatch::RunLoop::main().cancel(m_minShowTimer);
    // Zero means no pending timer; hide() and the timer callbacks test against it.
    m_hideTimer = m_minShowTimer = 0;
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const std::shared_ptr<ui::View>& view, bool animated)
{
    if (!view)
        return nullptr;
    auto hud = create(view);
    // Makes done() take the HUD out of the view once the hide ends.
    hud->setRemoveFromSuperViewOnHide(true);
    view->addSubview(hud);
    hud->show(animated);
    return hud;
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::allHUDsForView(const std::shared_ptr<ui::View>& view)
{
    std::vector<std::shared_ptr<ProgressHUD>> huds;
    if (!view)
        return huds;
    for (const auto& subview : view->subviews()) {
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(subview))
            huds.push_back(hud);
    }
    return huds;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const std::shared_ptr<ui::View>& view)
{
    auto huds = allHUDsForView(view);
    // Walks from the end so that the most recently added HUD that is neither hiding nor finished
    // is chosen.
    for (auto it = huds.rbegin(); it != huds.rend(); ++it) {
        if (!(*it)->m_finished && !(*it)->m_hiding)
            return *it;
    }
    return nullptr;
}

bool ProgressHUD::hideHUDForView(const std::shared_ptr<ui::View>& view, bool animated)
{
    auto hud = HUDForView(view);
    if (!hud)
        return false;
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
    return true;
}

std::size_t ProgressHUD::hideAllHUDsForView(const std::shared_ptr<ui::View>& view, bool animated)
{
    // This counts every HUD, including ones already hiding or finished; hide() returns at once for
    // those, but they are still counted.
    auto huds = allHUDsForView(view);
    for (const auto& hud : huds) {
        hud->setRemoveFromSuperViewOnHide(true);
        hud->hide(animated);
    }
    return huds.size();
}

void ProgressHUD::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    updateIndicators();
}

void ProgressHUD::setLabelText(std::string text)
{
    if (m_label->text() == text)
        return;
    m_label->setText(std::move(text));
    setNeedsLayout();
}

void ProgressHUD::setDetailsLabelText(std::string text)
{
    if (m_detailsLabel->text() == text)
        return;
    m_detailsLabel->setText(std::move(text));
    setNeedsLayout();
}

void ProgressHUD::setCustomView(std::shared_ptr<ui::View> view)
{
    if (m_customView == view)
        return;
    // Takes the old view off the bezel; updateIndicators() adds the new one only in the
    // custom-view mode.
    if (m_customView)
        m_customView->removeFromSuperview();
    m_customView = std::move(view);
    updateIndicators();
}

void ProgressHUD::setDimBackground(bool dim)
{
    if (m_dimBackground == dim)
        return;
    m_dimBackground = dim;
    setBackgroundColor(dim ? gfx::Color::fromWhite(0, 0.5) : gfx::Color::clear());
}

void ProgressHUD::updateIndicators()
{
    if (m_mode == Mode::Indeterminate) {
        m_indicator->setHidden(false);
        m_indicator->startAnimating();
    } else {
        m_indicator->stopAnimating();
    }
    if (m_customView) {
        if (m_mode == Mode::CustomView)
            m_bezel->addSubview(m_customView);
        else
            m_customView->removeFromSuperview();
    }
    setNeedsLayout();
}

void ProgressHUD::layoutSubviews()
{
    auto area = bounds();
    // Clamped so that a view narrower than 80 points gives zero rather than a negative width.
    double maxWidth = std::max(0.0, area.width() - MaxLabelWidthInset);
    std::vector<std::pair<std::shared_ptr<ui::View>, gfx::Size>> rows;
    if (m_mode == Mode::Indeterminate)
        rows.emplace_back(m_indicator, m_indicator->sizeThatFits({}));
    else if (m_mode == Mode::CustomView && m_customView)
        rows.emplace_back(m_customView, m_customView->frame().size);
    if (!m_label->text().empty()) {
        auto size = m_label->sizeThatFits({ maxWidth, 0 });
        // Clipped in case the label reports a width wider than it was offered.
        rows.emplace_back(m_label, gfx::Size { std::min(size.width, maxWidth), size.height });
    }
    if (!m_detailsLabel->text().empty()) {
        auto size = m_detailsLabel->sizeThatFits({ maxWidth, 0 });
        rows.emplace_back(m_detailsLabel, gfx::Size { std::min(size.width, maxWidth), size.height });
    }
    m_label->setHidden(m_label->text().empty());
    m_detailsLabel->setHidden(m_detailsLabel->text().empty());

    double width = 0;
    double height = 0;
    for (const auto& [view, size] : rows) {
        width = std::max(width, size.width);
        height += size.height;
    }
    // Padding goes only between rows: a 37-point spinner and a 20-point label give 37+20+4 = 61,
    // plus 2×20 margins, so the bezel is 101 high.
    if (rows.size() > 1)
        height += Padding * static_cast<double>(rows.size() - 1);
    width += 2 * Margin;
    height += 2 * Margin;
    m_bezel->setFrame({ (area.width() - width) / 2, (area.height() - height) / 2, width, height });

    double y = Margin;
    for (const auto& [view, size] : rows) {
        // Each row is centred horizontally in the bezel and stacked down from the top margin.
        view->setFrame({ (width - size.width) / 2, y, size.width, size.height });
        y += size.height + Padding;
    }
}

void ProgressHUD::show(bool animated)
{
    cancelTimers();
    // A new generation stops a fade-out that is still running from calling done(), so showing
    // again during a hide keeps the HUD alive.
    ++m_generation;
    m_showing = true;
    m_hiding = false;
    m_finished = false;
    // Kept so that hide() can measure how long the HUD has been up.
    m_shownAt = now();
    setNeedsLayout();
    if (animated) {
        ui::View::animate(AnimationDuration, [this] { setAlpha(1); });
    } else {
        ui::View::performWithoutAnimation([this] { setAlpha(1); });
    }
}

void ProgressHUD::hide(bool animated)
{
    if (m_hiding || m_finished)
        return;
    if (m_hideTimer) {
        dispatch::RunLoop::main().cancel(m_hideTimer);
        m_hideTimer = 0;
    }
    double shown = now() - m_shownAt;
    // With a minimum of 1.0 s and a hide after 0.3 s, the hide waits 0.7 s. A second hide while
    // that timer is pending returns, so the first call's animated choice is kept.
    if (m_showing && m_minShowTime > 0 && shown < m_minShowTime) {
        if (m_minShowTimer)
            return;
        // A weak capture keeps the timer from holding the HUD alive; the destructor also cancels
        // both timers.
        std::weak_ptr<ProgressHUD> weak = std::static_pointer_cast<ProgressHUD>(sharedView());
        m_minShowTimer = dispatch::RunLoop::main().postAfter(m_minShowTime - shown, [weak, animated] {
            if (auto self = weak.lock()) {
                self->m_minShowTimer = 0;
                self->hideNow(animated);
            }
        });
        return;
    }
    hideNow(animated);
}

void ProgressHUD::hide(bool animated, double afterDelay)
{
    if (m_hiding || m_finished)
        return;
    // The latest delay replaces any earlier one. The callback goes through hide(), so the minimum
    // show time still applies.
    if (m_hideTimer)
        dispatch::RunLoop::main().cancel(m_hideTimer);
    std::weak_ptr<ProgressHUD> weak = std::static_pointer_cast<ProgressHUD>(sharedView());
    m_hideTimer = dispatch::RunLoop::main().postAfter(afterDelay, [weak, animated] {
        if (auto self = weak.lock()) {
            self->m_hideTimer = 0;
            self->hide(animated);
        }
    });
}

void ProgressHUD::hideNow(bool animated)
{
    if (m_hiding || m_finished)
        return;
    // Set before the fade so that HUDForView() and any further hide skip this HUD.
    m_hiding = true;
    if (!animated) {
        ui::View::performWithoutAnimation([this] { setAlpha(0); });
        done();
        return;
    }
    std::weak_ptr<ProgressHUD> weak = std::static_pointer_cast<ProgressHUD>(sharedView());
    auto generation = m_generation;
    ui::View::animate(AnimationDuration, [this] { setAlpha(0); }, [weak, generation](bool) {
        // A show in the meantime replaced this fade-out; that HUD is not done.
        if (auto self = weak.lock(); self && self->m_generation == generation)
            self->done();
    });
}

void ProgressHUD::done()
{
    if (m_finished)
        return;
    // removeFromSuperview() may drop the last owner, so this keeps the object alive until the
    // completion has run.
    auto keepAlive = sharedView();
    m_finished = true;
    m_hiding = false;
    m_showing = false;
    m_indicator->stopAnimating();
    if (m_removeFromSuperViewOnHide)
        removeFromSuperview();
    // Taken out and cleared before the call, so it runs at most once, and a block set from inside
    // it is kept for a later hide.
    if (auto completion = std::move(m_completion)) {
        m_completion = nullptr;
        completion();
    }
}

}
