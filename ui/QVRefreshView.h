#pragma once

#include "platform/foundation/Properties.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

// The pull-down refresh view: it lives in a scroll view above the content (subview index 0),
// covers exactly the area a pull opens, drives its image in from the left as the user pulls,
// runs the handler when a pull is let go at least refreshViewHeight past the top inset (or on
// beginRefreshing, which first brings the list to its top), keeps the area open (top inset
// raised by refreshViewHeight) while the refresh runs, and drives the image out to the right
// once the screen ends the refresh.
//
// States: idle -> refreshing (handler, begin notification) -> closing (0.3 s after
// endRefreshing, animated) -> idle (end notification). Disabling it, a keyboard showing, or a
// configuration change resets it to idle at once: the inset comes back, nothing is posted.
// Everything runs on the main thread; the scroll view owns the refresh view.
class QVRefreshView : public ui::View {
    CM_PROPERTIES(QVRefreshView, ui::View);

public:
    using RefreshHandler = std::function<void(const std::shared_ptr<QVRefreshView>&)>;

    static constexpr const char* BeginRefreshingNotification = "kQVRefreshViewBeginRefreshingNotification";
    static constexpr const char* EndRefreshingNotification = "kQVRefreshViewEndRefreshingNotification";
    static constexpr int ImageViewTag = 10;
    static constexpr double DefaultRefreshViewHeight = 68;
    static constexpr double DefaultBottomMargin = 10;
    static constexpr double EndDelay = 0.3;

    // Each makes a refresh view and inserts it into the scroll view at index 0. Without a width,
    // the scroll view's frame width.
    static std::shared_ptr<QVRefreshView> refreshViewWithScrollView(const std::shared_ptr<ui::ScrollView>&);
    static std::shared_ptr<QVRefreshView> refreshViewWithScrollView(const std::shared_ptr<ui::ScrollView>&, double initWidth);
    static std::shared_ptr<QVRefreshView> refreshViewWithScrollView(const std::shared_ptr<ui::ScrollView>&, RefreshHandler);
    static std::shared_ptr<QVRefreshView> refreshViewWithScrollView(const std::shared_ptr<ui::ScrollView>&, double initWidth,
        RefreshHandler);
    ~QVRefreshView() override;

    // Every animated change of the refresh views: a spring of 0.5 s, damping 1.0, initial velocity 0.4.
    static void animateStandardWithAnimations(const std::function<void()>& animations,
        std::function<void(bool finished)> completion = {});

    // Starts a refresh from code, as if the user had pulled: the list goes to its top with the area
    // open above it (unless a finger is on it); nothing while one is triggered or runs.
    void beginRefreshing();
    // Ends the running refresh 0.3 s later; nothing when none runs or an end is already on its way.
    void endRefreshing();
    bool isRefreshing() const { return m_refreshing; }

    bool isEnabled() const { return m_enabled; }
    // The screen's wish; applied unless a keyboard is shown.
    void setEnabled(bool);
    // Whether pulling works now (enabled and no keyboard).
    bool realEnable() const { return m_realEnable; }
    void setRealEnable(bool);
    bool keyBoardShow() const { return m_keyBoardShow; }

    const std::shared_ptr<ui::ImageView>& imageView() const { return m_imageView; }
    void setImageView(std::shared_ptr<ui::ImageView>);
    double refreshViewHeight() const { return m_refreshViewHeight; }
    void setRefreshViewHeight(double);
    double bottomMargin() const { return m_bottomMargin; }
    void setBottomMargin(double);
    const RefreshHandler& refreshHandler() const { return m_refreshHandler; }
    void setRefreshHandler(RefreshHandler handler) { m_refreshHandler = std::move(handler); }

    std::shared_ptr<ui::ScrollView> scrollView() const { return m_scrollView.lock(); }
    const std::shared_ptr<ui::View>& contentView() const { return m_contentView; }
    double width() const { return m_width; }
    bool observersAdded() const { return m_observersAdded; }
    bool closing() const { return m_closing; }
    bool triggered() const { return m_triggered; }
    bool ignoreInset() const { return m_ignoreInset; }
    bool ignoreOffset() const { return m_ignoreOffset; }
    // refreshViewHeight - bottomMargin - the image's height: the open depth above the image.
    double invisibleHeight() const { return m_invisibleHeight; }
    gfx::Size imageSize() const { return m_imageSize; }

    void willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview) override;

protected:
    QVRefreshView(std::weak_ptr<ui::ScrollView>, double width, RefreshHandler);
    friend class ui::View;
    void didCreate() override;

private:
    void addObservers();
    void removeObservers();
    void contentOffsetDidChange();
    void contentInsetDidChange();
    void scrollViewFrameDidChange();
    void layoutChanging();
    void forepartAnimation();
    void backEndAnimation();
    void runningAnimation();
    // The content view's height follows the open area; answers the visible depth and r.
    void growContentView();
    double visibleRatio(double& visible) const;
    void setImageX(double);
    // From a pull let go, or asked for in code (then the list is brought to its top).
    void beginRefreshingAction(bool askedInCode);
    void showOpenArea();
    void endRefreshingAction();
    void endRefreshingCompletion();
    void resetDefaultState();
    void adjustInsetTop(double delta);
    void recomputeInvisibleHeight();

    bool m_observersAdded { false };
    bool m_refreshing { false };
    bool m_closing { false };
    bool m_ignoreInset { false };
    bool m_ignoreOffset { false };
    bool m_triggered { false };
    bool m_realEnable { true };
    bool m_keyBoardShow { false };
    bool m_enabled { true };
    bool m_endScheduled { false };
    std::weak_ptr<ui::ScrollView> m_scrollView;
    std::shared_ptr<ui::View> m_contentView;
    double m_width { 0 };
    RefreshHandler m_refreshHandler;
    std::shared_ptr<ui::ImageView> m_imageView;
    double m_refreshViewHeight { DefaultRefreshViewHeight };
    double m_bottomMargin { DefaultBottomMargin };
    double m_invisibleHeight { 0 };
    gfx::Size m_imageSize;
    std::shared_ptr<rx::CompositeDisposable> m_observations;
    fnd::ObserverToken m_keyboardWillShow { 0 };
    fnd::ObserverToken m_keyboardDidHide { 0 };
};
