/*
 * Banners come up one at a time through two process-wide statics: current() holds the banner on
 * screen and queue() holds the banners waiting. showNotificationInView queues a banner and calls
 * showNext when none is current, and showNext pops banners until one presents. present sizes the
 * labels, puts the banner just above its shown top and animates it down; the animation's
 * completion starts a timer that calls slideOut, which animates it back up and calls finish.
 * finish removes the view, clears current() and shows the next banner. Each stage checks m_state
 * (Queued, SlidingIn, Shown, SlidingOut, Done), so a tap, the timer and the dismiss calls never
 * run a stage twice.
 */
#include "platform/kit/BannerMessage.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <deque>

namespace kit {

namespace {

constexpr double Padding = 10;
constexpr double LineGap = 4;

// Holding a shared_ptr keeps the banner alive while it is on screen, even after the caller drops
// its own pointer.
std::shared_ptr<BannerMessage>& current()
{
    static std::shared_ptr<BannerMessage> banner;
    return banner;
}

std::deque<std::shared_ptr<BannerMessage>>& queue()
{
    static std::deque<std::shared_ptr<BannerMessage>> banners;
    return banners;
}

std::size_t characterCount(const std::string& text)
{
    // Code points: a Chinese character counts once, like a letter.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx); for example, "héllo"
        // is 6 bytes but counts as 5.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}

// An empty subtitle is stored as none, so present gives it no frame and no line gap, and its label
// stays hidden.
BannerMessage::BannerMessage(std::string title, std::optional<std::string> subtitle, Type type, double duration)
    : m_title(std::move(title))
    , m_subtitle(subtitle && !subtitle->empty() ? std::move(subtitle) : std::nullopt)
    , m_type(type)
    , m_duration(duration)
{
}

BannerMessage::~BannerMessage()
{
    if (m_hideTimer)
        dispatch::RunLoop::main().cancel(m_hideTimer);
}

void BannerMessage::didCreate()
{
    setBackgroundColor(colorForType(m_type));
    // Dark text on the yellow warning background; white text on the other colours.
    auto textColor = m_type == Type::Warning ? gfx::Color::fromHex(0x484638) : gfx::Color::white();
    m_titleLabel = ui::Label::create();
    m_titleLabel->setFont(gfx::Font::boldSystemFontOfSize(14));
    m_titleLabel->setTextColor(textColor);
    m_titleLabel->setNumberOfLines(0);
    m_titleLabel->setText(m_title);
    addSubview(m_titleLabel);
    m_subtitleLabel = ui::Label::create();
    m_subtitleLabel->setFont(gfx::Font::systemFontOfSize(12));
    m_subtitleLabel->setTextColor(textColor);
    m_subtitleLabel->setNumberOfLines(0);
    m_subtitleLabel->setText(m_subtitle.value_or(""));
    m_subtitleLabel->setHidden(!m_subtitle);
    addSubview(m_subtitleLabel);
}

double BannerMessage::automaticDuration(const std::string& title, const std::optional<std::string>& subtitle)
{
    auto characters = characterCount(title) + (subtitle ? characterCount(*subtitle) : 0);
    // For example, a title of 10 characters and a subtitle of 12 give 1.5 + 22 × 0.05 = 2.6
    // seconds; 40 characters would give 3.5, which is capped to 3.
    return std::min(MaximumDuration, MinimumDuration + 0.05 * static_cast<double>(characters));
}

gfx::Color BannerMessage::colorForType(Type type)
{
    switch (type) {
    case Type::Message:
        return gfx::Color::fromHex(0x505A64);
    case Type::Warning:
        return gfx::Color::fromHex(0xF5D23C);
    case Type::Error:
        return gfx::Color::fromHex(0xDD3B41);
    case Type::Success:
        return gfx::Color::fromHex(0x76CF67);
    }
    // Reached only for a Type value outside its enumerators, for example one cast from an integer;
    // it falls back to the Message colour.
    return gfx::Color::fromHex(0x505A64);
}

std::shared_ptr<BannerMessage> BannerMessage::showNotificationInView(const std::shared_ptr<ui::View>& view, std::string title,
    std::optional<std::string> subtitle, Type type, double duration, double topOffset)
{
    if (!view)
        return nullptr;
    // Any negative duration picks the automatic one, not only AutomaticDuration.
    if (duration < 0)
        duration = automaticDuration(title, subtitle);
    auto banner = ui::View::make<BannerMessage>({}, std::move(title), std::move(subtitle), type, duration);
    banner->m_host = view;
    banner->m_topOffset = topOffset;
    // The banner is queued even when nothing is up; showNext then pops it at once, so the queue
    // holds only banners that are waiting.
    queue().push_back(banner);
    if (!current())
        showNext();
    return banner;
}

std::shared_ptr<BannerMessage> BannerMessage::showNotification(std::string title, std::optional<std::string> subtitle, Type type)
{
    auto window = ui::Application::sharedApplication()->keyWindow();
    if (!window)
        return nullptr;
    return showNotificationInView(window, std::move(title), std::move(subtitle), type);
}

std::shared_ptr<BannerMessage> BannerMessage::currentBanner()
{
    return current();
}

std::size_t BannerMessage::queuedCount()
{
    return queue().size();
}

void BannerMessage::showNext()
{
    // A banner whose host has gone fails to present and is dropped, and the loop tries the next
    // one. It ends with a banner current or with the queue empty.
    while (!current() && !queue().empty()) {
        auto next = queue().front();
        queue().pop_front();
        if (next->present())
            current() = next;
    }
}

namespace {

// How far down from the host's top the status bar and the bars over it reach: what the nearest
// controller whose view holds the host knows is covered (its own bars included), and a bar the
// host itself holds at its top.
double coveredTopOf(const std::shared_ptr<ui::View>& host)
{
    double covered = 0;
    for (auto view = host; view; view = view->superview()) {
        auto controller = std::dynamic_pointer_cast<ui::ViewController>(view->controllerResponder());
        if (controller && controller->isViewLoaded() && controller->view() == view) {
            auto rect = host->convertRectToView(host->bounds(), view);
            // The controller's covered inset is measured from its view's top, so the host's depth
            // inside that view is taken off. For example, an inset of 64 with the host 20 points
            // down leaves 44 covered within the host.
            covered = controller->barCoveredInsets().top - (rect.minY() - view->bounds().minY());
            break;
        }
        if (auto window = std::dynamic_pointer_cast<ui::Window>(view)) {
            auto rect = host->convertRectToView(host->bounds(), nullptr);
            if (!ui::ViewController::isStatusBarHidden(*window))
                covered = ui::NavigationBar::StatusBarHeight - rect.minY();
            break;
        }
    }
    for (auto& sub : host->subviews()) {
        // A visible navigation bar that starts inside the covered band (allowing half a point of
        // rounding) pushes the covered area down to its bottom.
        if (std::dynamic_pointer_cast<ui::NavigationBar>(sub) && !sub->isHidden() && sub->frame().minY() <= covered + 0.5)
            covered = std::max(covered, sub->frame().maxY() - host->bounds().minY());
    }
    // Negative when the host starts below the bars; clamped so the banner never rises above the
    // host's top.
    return std::max(0.0, covered);
}

}

bool BannerMessage::present()
{
    auto host = m_host.lock();
    if (!host)
        return false;
    // Below the bars: a banner under a bar would be read by nobody.
    double topOffset = coveredTopOf(host) + m_topOffset;
    double width = host->bounds().width();
    double textWidth = std::max(0.0, width - 2 * Padding);
    auto titleSize = m_titleLabel->sizeThatFits({ textWidth, 0 });
    // For example, a title 17 high and a subtitle 15 high give a banner of 10 + 17 + 4 + 15 + 10 =
    // 56 points.
    double height = Padding + titleSize.height;
    m_titleLabel->setFrame({ Padding, Padding, textWidth, titleSize.height });
    if (m_subtitle) {
        auto subtitleSize = m_subtitleLabel->sizeThatFits({ textWidth, 0 });
        m_subtitleLabel->setFrame({ Padding, height + LineGap, textWidth, subtitleSize.height });
        height += LineGap + subtitleSize.height;
    }
    height += Padding;

    m_shownTop = topOffset;
    // Placed entirely above its shown top before it is added, so the slide-in starts out of sight.
    ui::View::performWithoutAnimation([&] { setFrame({ 0, m_shownTop - height, width, height }); });
    host->addSubview(sharedView());
    m_state = State::SlidingIn;
    std::weak_ptr<BannerMessage> weak = std::static_pointer_cast<BannerMessage>(sharedView());
    ui::View::animate(AnimationDuration, 0, ui::AnimationOptions::CurveEaseOut | ui::AnimationOptions::AllowUserInteraction,
        [this, height, width] { setFrame({ 0, m_shownTop, width, height }); },
        [weak](bool) {
            auto self = weak.lock();
            // The weak pointer and the state check make a late completion do nothing once the
            // banner was released, tapped away or finished during the slide-in.
            if (!self || self->m_state != State::SlidingIn)
                return;
            self->m_state = State::Shown;
            self->m_hideTimer = dispatch::RunLoop::main().postAfter(self->m_duration, [weak] {
                if (auto banner = weak.lock()) {
                    // Cleared before slideOut, so slideOut does not cancel the timer that is now
                    // running.
                    banner->m_hideTimer = 0;
                    banner->slideOut();
                }
            });
        });
    return true;
}

void BannerMessage::slideOut()
{
    // Only a banner that is sliding in or shown can leave; taps during the slide-out or after it
    // are ignored.
    if (m_state != State::SlidingIn && m_state != State::Shown)
        return;
    if (m_hideTimer) {
        dispatch::RunLoop::main().cancel(m_hideTimer);
        m_hideTimer = 0;
    }
    m_state = State::SlidingOut;
    std::weak_ptr<BannerMessage> weak = std::static_pointer_cast<BannerMessage>(sharedView());
    auto frame = this->frame();
    ui::View::animate(AnimationDuration, 0, ui::AnimationOptions::CurveEaseIn,
        [this, frame] { setFrame({ frame.x(), m_shownTop - frame.height(), frame.width(), frame.height() }); },
        [weak](bool) {
            if (auto self = weak.lock())
                self->finish();
        });
}

void BannerMessage::finish()
{
    if (m_state == State::Done)
        return;
    // current().reset() below may drop the last strong reference to this banner, so one is held
    // until the method returns.
    auto keepAlive = sharedView();
    m_state = State::Done;
    if (m_hideTimer) {
        dispatch::RunLoop::main().cancel(m_hideTimer);
        m_hideTimer = 0;
    }
    removeFromSuperview();
    // dismissAllNotifications resets current() before it calls finish, so in that path no next
    // banner is started.
    if (current().get() == this) {
        current().reset();
        showNext();
    }
}

bool BannerMessage::dismissActiveNotification()
{
    auto banner = current();
    // A banner that is already sliding out answers false, as when there is none.
    if (!banner || banner->m_state == State::SlidingOut)
        return false;
    banner->slideOut();
    return true;
}

void BannerMessage::dismissAllNotifications()
{
    queue().clear();
    if (auto banner = current()) {
        // Reset first so that finish does not call showNext; the queue is already empty anyway.
        current().reset();
        banner->finish();
    }
}

void BannerMessage::touchesEnded(const ui::TouchSet&, const ui::Event&)
{
    // A tap anywhere on the banner sends it up early, through the same state checks as the timer.
    slideOut();
}

}
