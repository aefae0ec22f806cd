#pragma once

#include "platform/foundation/Properties.h"
#include "platform/foundation/Value.h"
#include "platform/rx/Command.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>

// A pull-up load-more view for plain scroll views: it sits right under the content, 68 points
// high, its spinner centred. When the user drags more than 88 points past the end, lets go, and the content bounces
// back through the band 68 to 88 points past the end, it raises the bottom inset by 68, shows
// its spinner and executes refreshCommand with userInfo; endRefreshing takes the inset back.
// Status: 0 idle, 1 let go past the threshold, 2 loading.
class QVRefreshBottomView : public ui::View {
    CM_PROPERTIES(QVRefreshBottomView, ui::View);

public:
    using RefreshCommand = rx::Command<fnd::Value, fnd::Value>;

    static constexpr double Height = 68;
    static constexpr double Threshold = 88;
    static constexpr std::int64_t StatusIdle = 0;
    static constexpr std::int64_t StatusReleased = 1;
    static constexpr std::int64_t StatusLoading = 2;

    static std::shared_ptr<QVRefreshBottomView> refreshViewWithScrollView(const std::shared_ptr<ui::ScrollView>&);
    static std::shared_ptr<QVRefreshBottomView> initWithScrollView(const std::shared_ptr<ui::ScrollView>& scrollView)
    {
        return refreshViewWithScrollView(scrollView);
    }
    ~QVRefreshBottomView() override;

    // Unless loading already: spinner on, bottom inset + 68, the Command executed with userInfo.
    void beginRefreshing();
    // Only while loading: status 0, spinner off, bottom inset - 68.
    void endRefreshing();

    const std::shared_ptr<ui::ActivityIndicatorView>& indicatorView() const { return m_indicatorView; }
    std::shared_ptr<ui::ScrollView> scrollView() const { return m_scrollView.lock(); }
    std::int64_t status() const { return m_status; }
    bool refreshing() const { return m_refreshing; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    const fnd::Value& userInfo() const { return m_userInfo; }
    void setUserInfo(fnd::Value userInfo) { m_userInfo = std::move(userInfo); }
    // 0 white-large, 1 white, 2 grey; handed to the spinner.
    std::int64_t activityIndicatorViewStyle() const { return m_activityIndicatorViewStyle; }
    void setActivityIndicatorViewStyle(std::int64_t);
    const std::shared_ptr<RefreshCommand>& refreshCommand() const { return m_refreshCommand; }
    void setRefreshCommand(std::shared_ptr<RefreshCommand> command) { m_refreshCommand = std::move(command); }

protected:
    explicit QVRefreshBottomView(std::weak_ptr<ui::ScrollView> scrollView) : m_scrollView(std::move(scrollView)) { }
    friend class ui::View;
    void didCreate() override;

private:
    void contentSizeDidChange();
    void contentOffsetDidChange();
    void adjustBottomInset(double delta);

    std::shared_ptr<ui::ActivityIndicatorView> m_indicatorView;
    std::weak_ptr<ui::ScrollView> m_scrollView;
    std::int64_t m_status { StatusIdle };
    bool m_refreshing { false };
    bool m_enabled { false };
    fnd::Value m_userInfo;
    std::int64_t m_activityIndicatorViewStyle { 0 };
    std::shared_ptr<RefreshCommand> m_refreshCommand;
    std::shared_ptr<rx::CompositeDisposable> m_observations;
};
