#pragma once

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kit {

// A panel over a view that tells the user that something is going on: a spinner, a text or a
// view of the caller's (an icon), with a label and a details label, on a rounded translucent
// dark bezel centred in the view. It covers the whole view (so touches stop there) and dims
// nothing unless asked. Fades in and out with the view animations; every delay runs on the
// main loop's clock. Main thread only.
class ProgressHUD : public ui::View {
public:
    enum class Mode { Indeterminate, Text, CustomView };

    static constexpr double AnimationDuration = 0.3;

    // Sized to the view's bounds; not added to it.
    static std::shared_ptr<ProgressHUD> create(const std::shared_ptr<ui::View>& view);
    // Creates a HUD, adds it on top of the view and shows it.
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(const std::shared_ptr<ui::View>& view, bool animated);
    // Hides the topmost HUD of the view (made to remove itself); false when it has none.
    static bool hideHUDForView(const std::shared_ptr<ui::View>& view, bool animated);
    // Hides every HUD of the view; answers how many there were.
    static std::size_t hideAllHUDsForView(const std::shared_ptr<ui::View>& view, bool animated);
    // The topmost HUD among the view's subviews that is not already on its way out, or null.
    static std::shared_ptr<ProgressHUD> HUDForView(const std::shared_ptr<ui::View>& view);
    static std::vector<std::shared_ptr<ProgressHUD>> allHUDsForView(const std::shared_ptr<ui::View>& view);

    ~ProgressHUD() override;

    Mode mode() const { return m_mode; }
    void setMode(Mode);
    std::string labelText() const { return m_label->text(); }
    void setLabelText(std::string);
    std::string detailsLabelText() const { return m_detailsLabel->text(); }
    void setDetailsLabelText(std::string);
    // Shown in the custom-view mode, sized to its own frame.
    const std::shared_ptr<ui::View>& customView() const { return m_customView; }
    void setCustomView(std::shared_ptr<ui::View>);

    bool removeFromSuperViewOnHide() const { return m_removeFromSuperViewOnHide; }
    void setRemoveFromSuperViewOnHide(bool v) { m_removeFromSuperViewOnHide = v; }
    // Seconds the HUD stays at least once shown; an earlier hide waits for the rest.
    double minShowTime() const { return m_minShowTime; }
    void setMinShowTime(double seconds) { m_minShowTime = seconds; }
    // Off at first: the area around the bezel stays clear.
    bool dimBackground() const { return m_dimBackground; }
    void setDimBackground(bool);
    // Runs once, when a hide has ended (after the fade-out when animated).
    void setCompletionBlock(std::function<void()> block) { m_completion = std::move(block); }

    void show(bool animated);
    // Cancels a pending delayed hide; a second hide while one is under way does nothing.
    void hide(bool animated);
    void hide(bool animated, double afterDelay);

    bool isShowing() const { return m_showing; }
    bool isHiding() const { return m_hiding; }
    // True once a hide has ended.
    bool isFinished() const { return m_finished; }

    const std::shared_ptr<ui::View>& bezelView() const { return m_bezel; }
    const std::shared_ptr<ui::Label>& label() const { return m_label; }
    const std::shared_ptr<ui::Label>& detailsLabel() const { return m_detailsLabel; }
    const std::shared_ptr<ui::ActivityIndicatorView>& indicator() const { return m_indicator; }

    void layoutSubviews() override;

protected:
    ProgressHUD() = default;
    friend class ui::View;
    void didCreate() override;

private:
    void updateIndicators();
    void hideNow(bool animated);
    void done();
    void cancelTimers();

    Mode m_mode { Mode::Indeterminate };
    std::shared_ptr<ui::View> m_bezel;
    std::shared_ptr<ui::ActivityIndicatorView> m_indicator;
    std::shared_ptr<ui::View> m_customView;
    std::shared_ptr<ui::Label> m_label;
    std::shared_ptr<ui::Label> m_detailsLabel;
    bool m_removeFromSuperViewOnHide { false };
    bool m_dimBackground { false };
    double m_minShowTime { 0 };
    double m_shownAt { 0 };
    bool m_showing { false };
    bool m_hiding { false };
    bool m_finished { false };
    std::uint64_t m_generation { 0 };
    std::function<void()> m_completion;
    dispatch::TimerId m_hideTimer { 0 };
    dispatch::TimerId m_minShowTimer { 0 };
};

}
