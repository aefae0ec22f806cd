#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace ui {
class Window;
}

namespace kit {

// A container that shows one content view over a dimmed background (black at 0.4), in the
// key window: centred with a bounce, or at the bottom edge sliding in from below. A tap on
// the background closes it (unless turned off); a tap on the content does not (unless turned
// on). Animations run on the view animation clock; the callbacks run when they end.
// Main thread only.
class Popup : public ui::View {
public:
    enum class ShowType { None, FadeIn, BounceIn, SlideInFromBottom };
    enum class DismissType { None, FadeOut, BounceOut, SlideOutToBottom };
    enum class Layout { Center, Bottom };

    static constexpr double ShowDuration = 0.3;
    static constexpr double DismissDuration = 0.25;
    static constexpr double BackgroundAlpha = 0.4;

    // Bounces in the centre; the slide types put the content at the bottom edge.
    static std::shared_ptr<Popup> create(std::shared_ptr<ui::View> contentView, ShowType = ShowType::BounceIn,
        DismissType = DismissType::BounceOut, bool dismissOnBackgroundTouch = true, bool dismissOnContentTouch = false);

    // Closes the popup whose content holds the view (the view itself or a descendant).
    static void dismissPopupForView(const std::shared_ptr<ui::View>& view, bool animated);
    static void dismissAllPopups(bool animated = true);
    // The popups shown and not yet dismissed, oldest first.
    static std::vector<std::shared_ptr<Popup>> shownPopups();

    const std::shared_ptr<ui::View>& contentView() const { return m_contentView; }
    const std::shared_ptr<ui::View>& backgroundView() const { return m_backgroundView; }
    ShowType showType() const { return m_showType; }
    DismissType dismissType() const { return m_dismissType; }
    Layout layout() const { return m_layout; }
    void setLayout(Layout layout) { m_layout = layout; }
    bool shouldDismissOnBackgroundTouch() const { return m_dismissOnBackgroundTouch; }
    void setShouldDismissOnBackgroundTouch(bool v) { m_dismissOnBackgroundTouch = v; }
    bool shouldDismissOnContentTouch() const { return m_dismissOnContentTouch; }
    void setShouldDismissOnContentTouch(bool v) { m_dismissOnContentTouch = v; }

    void setDidFinishShowingCompletion(std::function<void()> block) { m_didFinishShowing = std::move(block); }
    void setWillStartDismissingCompletion(std::function<void()> block) { m_willStartDismissing = std::move(block); }
    void setDidFinishDismissingCompletion(std::function<void()> block) { m_didFinishDismissing = std::move(block); }

    // Shows in the application's key window; false when there is none or it is already shown.
    bool show();
    bool showInView(const std::shared_ptr<ui::View>& container);
    void dismiss(bool animated);

    bool isShowing() const { return m_state == State::Showing || m_state == State::Shown; }
    bool isBeingDismissed() const { return m_state == State::Dismissing; }
    // Where the content rests once shown, in the popup's bounds.
    gfx::Rect finalContentFrame() const;

    void touchesEnded(const ui::TouchSet&, const ui::Event&) override;

protected:
    Popup(std::shared_ptr<ui::View> content, ShowType, DismissType, bool onBackground, bool onContent);
    friend class ui::View;
    void didCreate() override;

private:
    enum class State { Idle, Showing, Shown, Dismissing };

    void finishShowing();
    void finishDismissing();

    std::shared_ptr<ui::View> m_contentView;
    std::shared_ptr<ui::View> m_backgroundView;
    std::shared_ptr<ui::View> m_containerView;
    ShowType m_showType;
    DismissType m_dismissType;
    Layout m_layout { Layout::Center };
    bool m_dismissOnBackgroundTouch;
    bool m_dismissOnContentTouch;
    State m_state { State::Idle };
    std::function<void()> m_didFinishShowing;
    std::function<void()> m_willStartDismissing;
    std::function<void()> m_didFinishDismissing;
};

}
