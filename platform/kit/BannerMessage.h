#pragma once

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {

// A coloured banner at the top of a view with a title and an optional subtitle. It slides
// down from above the top edge, stays for its duration (on the main loop's clock) and slides
// back up; a tap sends it away early. Banners asked for while one is up wait in a queue and
// come one after another. Main thread only.
class BannerMessage : public ui::View {
public:
    enum class Type { Message = 0, Warning = 1, Error = 2, Success = 3 };

    static constexpr double AutomaticDuration = -1;
    static constexpr double AnimationDuration = 0.3;
    static constexpr double MinimumDuration = 1.5;
    static constexpr double MaximumDuration = 3.0;

    // Queues a banner for the top of the view, below what covers it there (the status bar, the
    // bars of the controllers around it, a navigation bar the view holds at its top) and
    // topOffset points more; shown at once when no banner is up. AutomaticDuration picks a
    // duration from the length of the texts.
    static std::shared_ptr<BannerMessage> showNotificationInView(const std::shared_ptr<ui::View>& view, std::string title,
        std::optional<std::string> subtitle, Type type, double duration = AutomaticDuration, double topOffset = 0);
    // In the application's key window; null when there is none.
    static std::shared_ptr<BannerMessage> showNotification(std::string title, std::optional<std::string> subtitle, Type type);

    // The banner on screen (sliding in, shown or sliding out), or null.
    static std::shared_ptr<BannerMessage> currentBanner();
    static std::size_t queuedCount();
    // Slides the current banner out now; false when there is none.
    static bool dismissActiveNotification();
    // Removes the current banner without animation and drops the queue.
    static void dismissAllNotifications();

    // 1.5 seconds, plus 0.05 for each character of the title and subtitle, at most 3.
    static double automaticDuration(const std::string& title, const std::optional<std::string>& subtitle);
    static gfx::Color colorForType(Type);

    const std::string& title() const { return m_title; }
    const std::optional<std::string>& subtitle() const { return m_subtitle; }
    Type type() const { return m_type; }
    double duration() const { return m_duration; }
    // True from the end of the slide-in to the start of the slide-out.
    bool isFullyShown() const { return m_state == State::Shown; }

    const std::shared_ptr<ui::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<ui::Label>& subtitleLabel() const { return m_subtitleLabel; }

    ~BannerMessage() override;
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override;

protected:
    BannerMessage(std::string title, std::optional<std::string> subtitle, Type type, double duration);
    friend class ui::View;
    void didCreate() override;

private:
    enum class State { Queued, SlidingIn, Shown, SlidingOut, Done };

    bool present();
    void slideOut();
    void finish();
    static void showNext();

    std::string m_title;
    std::optional<std::string> m_subtitle;
    Type m_type;
    double m_duration;
    double m_topOffset { 0 };
    // Where the banner stands when shown, in the host's space (set as it is presented).
    double m_shownTop { 0 };
    std::weak_ptr<ui::View> m_host;
    State m_state { State::Queued };
    dispatch::TimerId m_hideTimer { 0 };
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_subtitleLabel;
};

}
