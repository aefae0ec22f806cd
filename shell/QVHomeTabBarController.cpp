/*
 * Builds the four-tab shell and runs its launch phase. viewDidLoad styles the tabs, puts a dot on
 * the cart tab while the cart holds goods, lays the launch overlay over the view and starts the
 * user-info fetch. A success with complete details fades the overlay through hideMaskView, and the
 * first such call also schedules postLaunch. A failure shows a retry alert, or first re-logs in
 * once when the server reports not signed in. Callbacks hold the controller weakly, and m_bindings
 * keeps the subscriptions until destruction.
 */
#include "shell/QVHomeTabBarController.h"

#include "core/QVGlobalData.h"
#include "shell/QVManageViewModel.h"
#include "net/QVHTTPSessionManager.h"
#include "orders/QVCouponPopupView.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/rx/Errors.h"
#include "platform/ui/Application.h"
#include "platform/ui/TabBarItem.h"
#include "ui/AlertViewManager.h"
#include "ui/QVMainRouter.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UITabBar+RedBadge.h"

#include <array>

CM_DEFINE_CLASS(QVHomeTabBarController)

namespace {

struct TabItem {
    const char* title;
    const char* image;
    const char* selectedImage;
};

// Entry i dresses tab i of viewControllers(), giving its title, its normal image name and its
// selected image name.
constexpr std::array<TabItem, 4> TabItems { {
    { "首页", "homeTabDisable", "homeTab" },
    { "全部商品", "categoryTabDisable", "categoryTab" },
    { "购物车", "carTabDisable", "carTab" },
    { "我", "userTabDisable", "userTab" },
} };

// Index of the cart tab, both in TabItems and in the tab order.
constexpr std::size_t CartTab = 2;

}

std::shared_ptr<QVHomeTabBarController> QVHomeTabBarController::create()
{
    // The constructor is protected because the setup methods call shared_from_this, which needs a
    // shared_ptr owner such as this one.
    return std::shared_ptr<QVHomeTabBarController>(new QVHomeTabBarController);
}

QVHomeTabBarController::~QVHomeTabBarController()
{
    m_bindings->dispose();
}

void QVHomeTabBarController::viewDidLoad()
{
    ui::TabBarController::viewDidLoad();
    // Set before the fetch starts, so the first hideMaskView it leads to schedules postLaunch.
    m_isFirstCheckAgentBinding = true;
    setUpTabItems();
    observeCart();
    initLaunchLoading();
    accountInitStatusBind();
}

void QVHomeTabBarController::setUpTabItems()
{
    gfx::TextAttributes selected;
    selected.color = C7();
    gfx::TextAttributes normal;
    normal.color = C5();
    ui::TabBarItem::appearance().selectedTitleTextAttributes = selected;
    ui::TabBarItem::appearance().normalTitleTextAttributes = normal;
    ui::TabBar::appearance().tintColor = C7();
    tabBar()->setTintColor(C7());

    const auto& tabs = viewControllers();
    // Tabs beyond the fourth keep their own items, and with fewer tabs the spare TabItems go
    // unused.
    for (std::size_t i = 0; i < tabs.size() && i < TabItems.size(); ++i) {
        const auto& item = tabs[i]->tabBarItem();
        item->setTitle(TabItems[i].title);
        item->setImage(gfx::Image::named(TabItems[i].image));
        item->setSelectedImage(gfx::Image::named(TabItems[i].selectedImage));
    }
    tabItemsDidChange();
}

void QVHomeTabBarController::observeCart()
{
    auto registry = QVManageViewModel::shareObject();
    std::weak_ptr<QVHomeTabBarController> weak = std::static_pointer_cast<QVHomeTabBarController>(shared_from_this());
    // Each cart is mapped to its own product signal, with false for no cart. switchToLatest
    // follows only the newest cart, so dropping the cart hides the dot.
    auto haveProduct = registry->shopCarViewModelSignal()
                           .map([](const std::shared_ptr<QVShopCarViewModel>& cart) {
                               return cart ? cart->haveProductSignal() : rx::Signal<bool>::just(false);
                           })
                           .switchToLatest();
    m_bindings->add(haveProduct.subscribeNext([weak](bool have) {
        auto self = weak.lock();
        if (!self)
            return;
        if (have)
            showRedBadgeAtIndex(*self->tabBar(), CartTab);
        else
            hideRedBadgeAtIndex(*self->tabBar(), CartTab);
    }));
}

void QVHomeTabBarController::initLaunchLoading()
{
    // Stays null when the scene's root is not a QVLaunchController; hideMaskView then skips the
    // fade.
    m_launchController = std::dynamic_pointer_cast<QVLaunchController>(QVMainRouter::rootViewControllerWithSBName("LaunchLoading"));
    if (!m_launchController)
        return;
    auto& overlay = m_launchController->view();
    // The overlay covers the whole view and stretches with it.
    overlay->setFrame(view()->bounds());
    overlay->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    view()->addSubview(overlay);
}

void QVHomeTabBarController::accountInitStatusBind()
{
    auto command = QVManageViewModel::shareObject()->user()->fetchUserInfo();
    std::weak_ptr<QVHomeTabBarController> weak = std::static_pointer_cast<QVHomeTabBarController>(shared_from_this());
    m_bindings->add(command->errors().subscribeNext([weak](const fnd::Error& error) {
        if (auto self = weak.lock())
            self->userInfoFailed(error);
    }));
    // concat joins each execution's values in order, so each result of every run reaches
    // userInfoArrived.
    m_bindings->add(command->executionSignals().concat().subscribeNext([weak](const fnd::Value& data) {
        if (auto self = weak.lock())
            self->userInfoArrived(data);
    }));
    // Executed only after both subscriptions exist, so neither the result nor the error is missed.
    command->execute();
}

void QVHomeTabBarController::fetchUserInfo()
{
    QVManageViewModel::shareObject()->user()->fetchUserInfo()->execute();
}

void QVHomeTabBarController::userInfoArrived(const fnd::Value& data)
{
    // Any success ends the re-login sequence, so a later not-signed-in failure may re-log in
    // again.
    m_fetchFollowsReLogin = false;
    if (data["user"]["isInfoComplete"].boolValue()) {
        hideMaskView();
        return;
    }
    auto details = QVMainRouter::initVCWithIdentifier("QVShopInfoController", "Setting");
    // If the details screen cannot be made, nothing happens and the overlay stays.
    if (!details)
        return;
    presentViewController(details, true, [] { QVGlobalData::sharedObj()->checkAppUpdate(); });
}

void QVHomeTabBarController::userInfoFailed(const fnd::Error& error)
{
    // The server-domain codes -10000 and -10002 are treated as not signed in.
    const bool reLogin = error.domain() == kQVServerDomain && (error.code() == -10000 || error.code() == -10002);
    if (reLogin) {
        // Only a failure without a description of its own (HTTP 401 that the HTTP layer's own
        // re-login did not cure) is acted on; a refusal goes to the router's alert.
        if (error.localizedDescription().find(kQVServerDomain) == std::string::npos)
            return;
        // Example: a first failure finds the flag false and re-logs in; authorize sets the flag
        // and fetches; the same failure again finds it true, clears it and shows the alert instead
        // of looping.
        if (m_fetchFollowsReLogin) {
            m_fetchFollowsReLogin = false;
            showRetryAlert(ReLoginFailedTitle);
            return;
        }
        reLoginThenFetch();
        return;
    }
    m_fetchFollowsReLogin = false;
    // A timeout gets its fixed title; any other error shows its own description.
    showRetryAlert(rx::isTimeoutError(error) ? std::string(TimeoutTitle) : error.localizedDescription());
}

void QVHomeTabBarController::reLoginThenFetch()
{
    // Cookies are cleared before authorizing again.
    QVHTTPSessionManager::clearHTTPCookie();
    std::weak_ptr<QVHomeTabBarController> weak = std::static_pointer_cast<QVHomeTabBarController>(shared_from_this());
    auto subscription = std::make_shared<std::shared_ptr<rx::Disposable>>();
    *subscription = QVHTTPSessionManager::defaultManager()->authorize().take(1).subscribeNext(
        [weak](const fnd::Value&) {
            if (auto self = weak.lock()) {
                // Set before the fetch, so that fetch's failure is judged as one following a
                // re-login.
                self->m_fetchFollowsReLogin = true;
                self->fetchUserInfo();
            }
        },
        [weak](const fnd::Error&) {
            if (auto self = weak.lock())
                self->showRetryAlert(ReLoginFailedTitle);
        });
    m_bindings->add(*subscription);
}

void QVHomeTabBarController::showRetryAlert(const std::string& title)
{
    // The alert's only action is retry, which runs the fetch again.
    auto alert = AlertViewManager::alertManagerWithTitle(title, std::nullopt, AlertViewManager::StyleAlert);
    std::weak_ptr<QVHomeTabBarController> weak = std::static_pointer_cast<QVHomeTabBarController>(shared_from_this());
    alert->addAction(AlertAction::actionWithTitle(RetryTitle, ui::AlertActionStyle::Default, [weak](const std::shared_ptr<AlertAction>&) {
        if (auto self = weak.lock())
            self->fetchUserInfo();
    }));
    alert->showInController(sharedController());
}

void QVHomeTabBarController::hideMaskView(const fnd::Value& info)
{
    std::weak_ptr<QVHomeTabBarController> weak = std::static_pointer_cast<QVHomeTabBarController>(shared_from_this());
    // Only the first call schedules postLaunch, and later calls only fade an overlay that is still
    // there.
    if (m_isFirstCheckAgentBinding) {
        m_isFirstCheckAgentBinding = false;
        // info is copied into the task and reaches postLaunch PostLaunchDelay seconds later.
        dispatch::RunLoop::main().postAfter(PostLaunchDelay, [weak, info] {
            if (auto self = weak.lock())
                self->postLaunch(info);
        });
    }
    auto launch = m_launchController;
    if (!launch)
        return;
    auto overlay = launch->view();
    // Over FadeDuration seconds after FadeDelay, the spinner stops and the overlay doubles in size
    // and fades to transparent.
    ui::View::animate(FadeDuration, FadeDelay, ui::AnimationOptions {}, [launch, overlay] {
        launch->setAnimating(false);
        overlay->setTransform(overlay->transform().scaled(2.0, 2.0));
        overlay->setAlpha(0);
    }, [weak, weakLaunch = std::weak_ptr<QVLaunchController>(launch), weakOverlay = std::weak_ptr<ui::View>(overlay)](bool) {
        // The fade's completion is kept by the overlay's own animation: it holds the overlay and
        // its controller weakly, so a shell torn down during the fade frees them.
        auto launch = weakLaunch.lock();
        auto overlay = weakOverlay.lock();
        if (!launch || !overlay)
            return;
        overlay->setHidden(true);
        overlay->removeFromSuperview();
        launch->removeFromParentViewController();
        if (auto self = weak.lock()) {
            // Cleared only if the member still holds this overlay, so one set meanwhile is kept.
            if (self->m_launchController == launch)
                self->m_launchController.reset();
        }
    });
}

void QVHomeTabBarController::postLaunch(const fnd::Value& info)
{
    std::shared_ptr<QVCouponPopupView> popup;
    const auto& coupons = info["registCoupons"];
    // Coupons count only as a non-empty array; otherwise no popup is made.
    if (coupons.isArray() && coupons.count() > 0)
        popup = QVCouponPopupView::initWithCouponData(coupons);
    // Shows the coupon popup, if any, then checks for an update; each path below runs it once.
    auto finish = [popup] {
        if (popup)
            popup->showPopup();
        QVGlobalData::sharedObj()->checkAppUpdate();
    };

    // Any initStatus other than 0 skips the binding notice.
    if (QVManageViewModel::shareObject()->user()->initStatus() != 0) {
        finish();
        return;
    }
    auto alert = AlertViewManager::alertManagerWithTitle(std::nullopt, std::string(BindingMessage), AlertViewManager::StyleAlert);
    // The call button opens the hotline and then finishes, and the other button only finishes.
    alert->addAction(AlertAction::actionWithTitle("呼叫", ui::AlertActionStyle::Destructive, [finish](const std::shared_ptr<AlertAction>&) {
        ui::Application::sharedApplication()->openURL(HotLineURL);
        finish();
    }));
    alert->addAction(AlertAction::actionWithTitle("确定", ui::AlertActionStyle::Default, [finish](const std::shared_ptr<AlertAction>&) { finish(); }));
    alert->showInController(sharedController());
}
