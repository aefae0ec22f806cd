/*
 * Shows a content view over a dimmed full-size background, animating it in and out according to
 * its show and dismiss types. Each popup moves through Idle, Showing, Shown, Dismissing and back
 * to Idle; showing is allowed only from Idle, and finishShowing and finishDismissing ignore calls
 * in any other state. A static list of weak references records popups from the start of showing
 * until dismissal finishes, which shownPopups and dismissAllPopups read. Touches ending on the
 * background or the content can dismiss it.
 */
#include "platform/kit/Popup.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/AutoresizingMask.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace kit {

namespace {

std::vector<std::weak_ptr<Popup>>& registry()
{
    // Weak references keep the list from holding popups alive; forget also drops expired ones.
    static std::vector<std::weak_ptr<Popup>> popups;
    return popups;
}

void forget(const Popup* popup)
{
    auto& popups = registry();
    std::erase_if(popups, [&](const std::weak_ptr<Popup>& weak) {
        auto p = weak.lock();
        return !p || p.get() == popup;
    });
}

}

std::shared_ptr<Popup> Popup::create(std::shared_ptr<ui::View> contentView, ShowType showType, DismissType dismissType,
    bool dismissOnBackgroundTouch, bool dismissOnContentTouch)
{
    return ui::View::make<Popup>({}, std::move(contentView), showType, dismissType, dismissOnBackgroundTouch, dismissOnContentTouch);
}

Popup::Popup(std::shared_ptr<ui::View> content, ShowType showType, DismissType dismissType, bool onBackground, bool onContent)
    : m_contentView(content ? std::move(content) : ui::View::create())
    , m_showType(showType)
    , m_dismissType(dismissType)
    , m_layout(showType == ShowType::SlideInFromBottom ? Layout::Bottom : Layout::Center)
    , m_dismissOnBackgroundTouch(onBackground)
    , m_dismissOnContentTouch(onContent)
{
}

void Popup::didCreate()
{
    setBackgroundColor(gfx::Color::clear());
    setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    m_backgroundView = ui::View::create();
    m_backgroundView->setBackgroundColor(gfx::Color::fromWhite(0, BackgroundAlpha));
    // The background takes no touches, so touches on it end on the popup itself.
    m_backgroundView->setUserInteractionEnabled(false);
    m_backgroundView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    addSubview(m_backgroundView);
}

std::vector<std::shared_ptr<Popup>> Popup::shownPopups()
{
    std::vector<std::shared_ptr<Popup>> popups;
    for (const auto& weak : registry()) {
        if (auto popup = weak.lock())
            popups.push_back(popup);
    }
    return popups;
}

void Popup::dismissPopupForView(const std::shared_ptr<ui::View>& view, bool animated)
{
    // The nearest popup enclosing the view is dismissed, and only that one.
    for (auto v = view; v; v = v->superview()) {
        if (auto popup = std::dynamic_pointer_cast<Popup>(v)) {
            popup->dismiss(animated);
            return;
        }
    }
}

void Popup::dismissAllPopups(bool animated)
{
    // Iterates a copy, so dismissal removing entries from the list does not disturb the loop.
    for (const auto& popup : shownPopups())
        popup->dismiss(animated);
}

gfx::Rect Popup::finalContentFrame() const
{
    auto area = bounds();
    auto size = m_contentView->bounds().size;
    // The content keeps its size, centred across; e.g. area 320 by 568, content 300 by 200: x 10,
    // y 184 centred, or y 368 at the bottom.
    double x = (area.width() - size.width) / 2;
    double y = m_layout == Layout::Bottom ? area.height() - size.height : (area.height() - size.height) / 2;
    return { x, y, size.width, size.height };
}

bool Popup::show()
{
    auto window = ui::Application::sharedApplication()->keyWindow();
    return window && showInView(window);
}

bool Popup::showInView(const std::shared_ptr<ui::View>& container)
{
    // A popup already showing, shown or dismissing is not shown again.
    if (!container || m_state != State::Idle)
        return false;
    auto self = std::static_pointer_cast<Popup>(sharedView());
    m_state = State::Showing;
    // Registered before animating, so shownPopups includes popups still coming in.
    registry().push_back(self);

    // The starting state is set without animation so only the moves below animate.
    ui::View::performWithoutAnimation([&] {
        setFrame(container->bounds());
        m_backgroundView->setFrame(bounds());
        container->addSubview(self);
        addSubview(m_contentView);
        m_contentView->setTransform(gfx::AffineTransform::identity());
        m_contentView->setAlpha(1);
        auto target = finalContentFrame();
        m_contentView->setFrame(target);
        if (m_showType == ShowType::None)
            return;
        m_backgroundView->setAlpha(0);
        switch (m_showType) {
        case ShowType::BounceIn:
            m_contentView->setTransform(gfx::AffineTransform::identity().scaled(0.25, 0.25));
            m_contentView->setAlpha(0);
            break;
        case ShowType::SlideInFromBottom:
            // Slide-in starts just below the bottom edge.
            m_contentView->setFrame({ target.x(), bounds().height(), target.width(), target.height() });
            break;
        case ShowType::FadeIn:
            m_contentView->setAlpha(0);
            break;
        case ShowType::None:
            break;
        }
    });

    std::weak_ptr<Popup> weak = self;
    auto finished = [weak](bool) {
        if (auto popup = weak.lock())
            popup->finishShowing();
    };
    if (m_showType == ShowType::None) {
        // With no animation, finishing is posted to the main run loop, so the show callback runs
        // after show returns.
        dispatch::RunLoop::main().post([finished] { finished(true); });
        return true;
    }
    // The background fades in on its own plain animation.
    ui::View::animate(ShowDuration, [this] { m_backgroundView->setAlpha(1); });
    auto settle = [this] {
        m_contentView->setTransform(gfx::AffineTransform::identity());
        m_contentView->setAlpha(1);
        m_contentView->setFrame(finalContentFrame());
    };
    if (m_showType == ShowType::BounceIn)
        ui::View::animateWithSpring(ShowDuration, 0, 0.6, 0, ui::AnimationOptions::None, settle, finished);
    else
        ui::View::animate(ShowDuration, 0, ui::AnimationOptions::CurveEaseOut, settle, finished);
    return true;
}

void Popup::finishShowing()
{
    // A popup dismissed before its show animation ended stays dismissing.
    if (m_state != State::Showing)
        return;
    m_state = State::Shown;
    // Holds the popup while the callback runs, which may drop the last other reference.
    auto keepAlive = sharedView();
    if (m_didFinishShowing)
        m_didFinishShowing();
}

void Popup::dismiss(bool animated)
{
    if (!isShowing())
        return;
    auto keepAlive = sharedView();
    m_state = State::Dismissing;
    if (m_willStartDismissing)
        m_willStartDismissing();
    // Without animation, or with no dismiss animation, the popup is removed at once.
    if (!animated || m_dismissType == DismissType::None) {
        finishDismissing();
        return;
    }
    std::weak_ptr<Popup> weak = std::static_pointer_cast<Popup>(sharedView());
    ui::View::animate(DismissDuration, 0, ui::AnimationOptions::CurveEaseIn, [this] {
        m_backgroundView->setAlpha(0);
        switch (m_dismissType) {
        case DismissType::BounceOut:
            m_contentView->setTransform(gfx::AffineTransform::identity().scaled(0.5, 0.5));
            m_contentView->setAlpha(0);
            break;
        case DismissType::SlideOutToBottom: {
            auto frame = m_contentView->frame();
            // Slides the content down until its top reaches the bottom edge.
            m_contentView->setFrame({ frame.x(), bounds().height(), frame.width(), frame.height() });
            break;
        }
        case DismissType::FadeOut:
            m_contentView->setAlpha(0);
            break;
        case DismissType::None:
            break;
        }
    }, [weak](bool) {
        if (auto popup = weak.lock())
            popup->finishDismissing();
    });
}

void Popup::finishDismissing()
{
    // Ignores a second finish, and one arriving after the popup has been shown again.
    if (m_state != State::Dismissing)
        return;
    auto keepAlive = sharedView();
    m_state = State::Idle;
    forget(this);
    removeFromSuperview();
    // Transform and alpha are reset so a later show starts from a clean state.
    ui::View::performWithoutAnimation([this] {
        m_contentView->setTransform(gfx::AffineTransform::identity());
        m_contentView->setAlpha(1);
        m_backgroundView->setAlpha(1);
    });
    if (m_didFinishDismissing)
        m_didFinishDismissing();
}

void Popup::touchesEnded(const ui::TouchSet& touches, const ui::Event& event)
{
    // Only an empty set is passed on to the base view; other touches stop here.
    if (touches.empty()) {
        ui::View::touchesEnded(touches, event);
        return;
    }
    // Only the first touch decides whether the content or the background was hit.
    auto hit = touches.front()->view();
    bool onContent = hit && hit->isDescendantOfView(m_contentView.get());
    // Touches while dismissing or idle never dismiss.
    if (m_state == State::Shown || m_state == State::Showing) {
        if (onContent ? m_dismissOnContentTouch : m_dismissOnBackgroundTouch)
            dismiss(true);
    }
}

}
