#pragma once

#include "shell/QVLaunchController.h"

#include "core/QVLaunchMaskHolder.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/TabBarController.h"

#include <memory>
#include <string>

// The four-tab shell: home, all goods, cart and me (the router gives it the tab controllers).
// When its view loads it lays the launch overlay over itself and checks the signed-in account:
// incomplete store details present the store-details screen, otherwise the overlay fades. The
// first end of the launch phase runs the post-launch step (the supplier-binding notice for a
// store not yet bound, the registration coupons, the update check). A dot on the cart tab shows
// while the cart holds goods.
class QVHomeTabBarController : public ui::TabBarController, public QVLaunchMaskHolder {
    CM_PROPERTIES(QVHomeTabBarController, ui::TabBarController);

public:
    static constexpr const char* RetryTitle = "重试";
    static constexpr const char* TimeoutTitle = "请求超时";
    static constexpr const char* ReLoginFailedTitle = "获取信息异常，请重新尝试";
    static constexpr const char* BindingMessage = "抱歉，各个品牌供应商将在48小时与您绑定，在此之前您还不能下单。有任何问题请联系：400-555-0199";
    static constexpr const char* HotLineURL = "tel://4005550199";
    // Seconds: the post-launch step follows the first end of the launch phase after this delay;
    // the overlay grows and fades over FadeDuration after FadeDelay.
    static constexpr double PostLaunchDelay = 0.5;
    static constexpr double FadeDelay = 0.5;
    static constexpr double FadeDuration = 0.5;

    static std::shared_ptr<QVHomeTabBarController> create();
    ~QVHomeTabBarController() override;

    // The overlay while it is shown; null once it has faded out.
    const std::shared_ptr<QVLaunchController>& launchController() const { return m_launchController; }
    // YES from the load of the view until the first hideMaskView.
    bool isFirstCheckAgentBinding() const { return m_isFirstCheckAgentBinding; }

    void viewDidLoad() override;
    void initLaunchLoading();
    void accountInitStatusBind();
    // Ends the launch phase: {"registCoupons": [...]} from the store-details screen, or absent.
    void hideMaskView(const fnd::Value& info = {}) override;

protected:
    QVHomeTabBarController() = default;

private:
    void setUpTabItems();
    void observeCart();
    void userInfoArrived(const fnd::Value& data);
    void userInfoFailed(const fnd::Error& error);
    void reLoginThenFetch();
    void showRetryAlert(const std::string& title);
    void fetchUserInfo();
    void postLaunch(const fnd::Value& info);

    std::shared_ptr<QVLaunchController> m_launchController;
    bool m_isFirstCheckAgentBinding { false };
    // The fetch under way follows a re-login made here after a not-signed-in failure; the same
    // failure again then shows the retry alert instead of another re-login.
    bool m_fetchFollowsReLogin { false };
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
