/*
 * Implements the delegate's launch sequence, its push and notification handlers, and its badge
 * resets. The launch first trusts the deployment's certificate authority, then starts the update
 * schedule, crash reporter and page-view logging, then wires the shared data and router. The
 * router receives the window before a root controller is chosen, and push starts only after the
 * window is visible. The update schedule and the page-view observer live as long as the delegate;
 * the destructor disposes the one and removes the other.
 */
#include "app/AppDelegate.h"

#include "core/DeploymentSettings.h"
#include "core/QVBaseViewController.h"
#include "core/QVGlobalData.h"
#include "home/QVIntroController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/CrashReporter.h"
#include "platform/kit/KeyboardManager.h"
#include "platform/kit/PushClient.h"
#include "platform/net/TLSSettings.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "scriptbundle/RNUpdateSchedule.h"
#include "shell/QVManageViewModel.h"
#include "shell/SessionWiring.h"
#include "ui/QVAppear.h"
#include "ui/QVMainRouter.h"

#include <charconv>

std::shared_ptr<AppDelegate> AppDelegate::create()
{
    // The constructor is private, so plain new is used here; std::make_shared could not reach it.
    return std::shared_ptr<AppDelegate>(new AppDelegate);
}

AppDelegate::~AppDelegate()
{
    // Disposing stops the recurring update checks; an observer id of 0 means none was registered.
    if (m_updateSchedule)
        m_updateSchedule->dispose();
    if (m_pageViewObserver)
        fnd::NotificationCenter::defaultCenter().removeObserver(m_pageViewObserver);
}

bool AppDelegate::didFinishLaunchingWithOptions(const fnd::Value& launchOptions)
{
    // An authority of the deployment is trusted besides the system's before the first request.
    if (auto authorities = DeploymentSettings::certificateAuthorityFile(); !authorities.empty())
        net::TLSSettings::setCertificateAuthorityFile(authorities);
    // The HTTP client counts its running requests itself (net::NetworkActivity); this window has
    // no status bar spinner to switch on.
    startCheckReactScheduler();
    kit::CrashReporter::sharedInstance().start();
    logContentView();
    auto data = QVGlobalData::sharedObj();
    wireSession(data);
    auto router = QVMainRouter::shareObject();
    QVAppear::navigationAppear();
    configureKeyboardManager();
    QVManageViewModel::shareObject();

    m_window = ui::Window::create(ui::Screen::mainScreen().bounds());
    m_window->setBackgroundColor(gfx::Color::white());
    // The router holds the window before the root is chosen, so the bootstrap controller and later
    // routing can use it.
    router->setWindow(m_window);
    // On a first launch the intro becomes the root instead of the router's bootstrap controller.
    if (data->isShowIntro())
        m_window->setRootViewController(QVIntroController::create());
    else
        m_window->setRootViewController(router->bootstrapViewController());
    m_window->makeKeyAndVisible();

    startPush(launchOptions);
    auto application = ui::Application::sharedApplication();
    application->setApplicationIconBadgeNumber(0);
    // Whether the desktop can call a number is known before one is tapped.
    application->lookUpPhoneHandler();
    return true;
}

void AppDelegate::configureKeyboardManager()
{
    auto& manager = kit::KeyboardManager::sharedManager();
    manager.setEnableAutoToolbar(false);
    manager.setShouldResignOnTouchOutside(true);
}

const std::map<std::string, std::string>& AppDelegate::pageTitles()
{
    // A function-local static: it is built once on first use and lives for the whole process.
    static const std::map<std::string, std::string> titles {
        { "QVPromoteHomeController", "首页促销活动" },
        { "QVExtendSearchController", "促销活动详情" },
        { "QVProductInfoController", "商品详情页" },
        { "QVShopCarController", "购物车" },
        { "QVCategoryController", "品牌分类页" },
        { "QVMakeOrderController", "订单确认页" },
        { "QVMakeOrderDetailController", "订单确认详细页" },
        { "QVSearchController", "商品搜索页" },
        { "ScanBarController", "条码扫描" },
        { "QVBillPayController", "在线支付" },
        { "QVGetCouponController", "领取优惠券" },
        { "QVBalanceController", "我的余额" },
        { "QVBalanceApplyController", "余额提现" },
    };
    return titles;
}

void AppDelegate::logContentView()
{
    // The notification is installed on every call, but the observer is added only once, guarded by
    // its non-zero id, so repeated calls do not log each page view twice.
    installViewWillAppearNotification();
    if (m_pageViewObserver)
        return;
    m_pageViewObserver = fnd::NotificationCenter::defaultCenter().addObserverForName(kQVViewWillAppearNotifiation, {},
        [](const fnd::Notification& notification) {
            // The notification's object must be a text holding the controller's class name; any
            // other object, an unknown name or an empty title logs nothing.
            auto name = notification.object.asString();
            if (!name)
                return;
            const auto& titles = pageTitles();
            auto found = titles.find(*name);
            if (found == titles.end() || found->second.empty())
                return;
            kit::Analytics::sharedInstance().logContentView(found->second, std::nullopt, std::nullopt, fnd::Value::dictionary());
        });
}

void AppDelegate::startCheckReactScheduler()
{
    // The schedule calls this each time it would check, so checks pause while the application is
    // inactive.
    auto isActive = [] { return ui::Application::sharedApplication()->applicationState() == ui::ApplicationState::Active; };
    // Test actions, when set, replace the schedule's default clean-up and upgrade check.
    if (m_updateActions)
        m_updateSchedule = RNUpdateSchedule::start(isActive, { m_updateActions->cleanOldBundle, m_updateActions->checkBundleUpgrade });
    else
        m_updateSchedule = RNUpdateSchedule::start(isActive);
}

void AppDelegate::startPush(const fnd::Value& launchOptions)
{
    ui::Application::sharedApplication()->setApplicationIconBadgeNumber(0);
    auto idText = DeploymentSettings::pushAppID();
    std::uint32_t appId = 0;
    // from_chars parses a leading number and leaves appId at 0 on empty, non-numeric or
    // overflowing text; "12ab" gives 12.
    std::from_chars(idText.data(), idText.data() + idText.size(), appId);
    auto& push = kit::PushClient::shared();
    push.start(appId, DeploymentSettings::pushAppKey());
    push.setupWithOption(launchOptions, [] { }, [] { });
    auto data = QVGlobalData::sharedObj();
    // Push registration for a user happens here only if a user name is already stored.
    if (auto userName = data->userName())
        data->registerPushInfo(userName);
}

void AppDelegate::applicationWillResignActive()
{
    ui::Application::sharedApplication()->setApplicationIconBadgeNumber(0);
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const fnd::Bytes& token)
{
    auto& push = kit::PushClient::shared();
    // The account is set before the token is registered, so the token belongs to the stored user
    // when there is one.
    if (auto userName = QVGlobalData::sharedObj()->userName())
        push.setAccount(userName);
    push.registerDeviceToken(token);
}

void AppDelegate::didReceiveRemoteNotification(const fnd::Value& payload)
{
    // The push client handles every payload before any routing is decided.
    kit::PushClient::shared().handleRemoteNotification(payload);
    auto appPath = payload["appPath"].asString().value_or("");
    // When a usable appPath is present, it wins and any webPath is ignored.
    if (!appPath.empty()) {
        QVMainRouter::shareObject()->fromHomeToPath(appPath);
        return;
    }
    auto webPath = payload["webPath"].asString().value_or("");
    // The web page opens only if the router's isSecureWebURL accepts the path.
    if (!webPath.empty() && QVMainRouter::isSecureWebURL(webPath))
        QVMainRouter::shareObject()->fromHomeToWeb(webPath);
}

void AppDelegate::didReceiveLocalNotification(const fnd::Value& notification)
{
    auto& push = kit::PushClient::shared();
    push.showLocalNotificationAtFront(notification, "clockID", "myid");
    push.deleteLocalNotification(notification);
}

void AppDelegate::handleActionWithIdentifier(const std::string&, const fnd::Value&, const std::function<void()>& completion)
{
    // The identifier and payload are ignored; the completion runs at once.
    if (completion)
        completion();
}
