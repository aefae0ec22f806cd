/*
 * Keeps one router per process that swaps the window's root between the login storyboard and the
 * four-tab "Home" shell, and opens screens on the home tab. App paths go through appPathSegments
 * and parserPath into route dictionaries, and constructViewController turns those into screens.
 * toRootThenShowController then clears presented screens and pushes onto tab 0's navigation stack,
 * and web addresses reach it through isSecureWebURL and webScreenForURL. The root switches set
 * m_currentRootIndex and m_currentRootViewController before installing, and the home-tab methods
 * read the kept root. From create() on, the two failure notifications raise an alert that leads to
 * the store page or back to login.
 */
#include "ui/QVMainRouter.h"

#include "core/QVBaseViewModel.h"
#include "core/DeploymentSettings.h"
#include "core/QVGlobalData.h"
#include "net/QVHTTPSessionManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Properties.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/WebAddress.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/web/HostFilter.h"
#include "ui/AlertViewManager.h"
#include "ui/QVHelper.h"
#include "ui/UIViewController+Utils.h"

#include <cctype>
#include <mutex>
#include <vector>

namespace {

fnd::SharedInstance<QVMainRouter>& sharedSlot()
{
    // Allocated once and never deleted, so static teardown at exit never destroys the slot; the
    // factory passed in builds the router on first use.
    static auto* slot = new fnd::SharedInstance<QVMainRouter>(&QVMainRouter::create);
    return *slot;
}

// Every route built here sets hidesBottomBarWhenPushed, so pushed screens hide the tab bar. A null
// storyboard leaves kRouteStoryboard out, which makes constructViewController create the
// controller by class name.
fnd::Value route(const char* storyboard, const char* controller, fnd::Value::Dictionary properties = {})
{
    properties["hidesBottomBarWhenPushed"] = true;
    fnd::Value::Dictionary dictionary;
    if (storyboard)
        dictionary[kRouteStoryboard] = storyboard;
    dictionary[kRouteController] = controller;
    dictionary[kRouteProperties] = fnd::Value(std::move(properties));
    return fnd::Value(std::move(dictionary));
}

}

std::shared_ptr<QVMainRouter> QVMainRouter::shareObject()
{
    return sharedSlot().get();
}

std::shared_ptr<QVMainRouter> QVMainRouter::create()
{
    // Built with new because the constructor is private. observeNotifications runs only once a
    // shared_ptr owns the router, since weak_from_this() is empty inside a constructor.
    auto router = std::shared_ptr<QVMainRouter>(new QVMainRouter);
    router->observeNotifications();
    return router;
}

void QVMainRouter::resetForTesting()
{
    // Drops the slot's router, so the next shareObject() builds a fresh one.
    sharedSlot().reset();
}

QVMainRouter::~QVMainRouter()
{
    auto& center = fnd::NotificationCenter::defaultCenter();
    center.removeObserver(m_authorizedFailed);
    center.removeObserver(m_versionFailed);
}

void QVMainRouter::observeNotifications()
{
    auto& center = fnd::NotificationCenter::defaultCenter();
    std::weak_ptr<QVMainRouter> weak = weak_from_this();
    // The closures hold the router weakly, so the center never keeps it alive, and a notification
    // arriving after destruction does nothing.
    m_authorizedFailed = center.addObserverForName(kAuthorizedFailedNotification, {}, [weak](const fnd::Notification& n) {
        if (auto self = weak.lock())
            self->showFailureAlert(n, false);
    });
    m_versionFailed = center.addObserverForName(kVersionFailedNotifiation, {}, [weak](const fnd::Notification& n) {
        if (auto self = weak.lock())
            self->showFailureAlert(n, true);
    });
}

std::shared_ptr<ui::Window> QVMainRouter::window() const
{
    // A window given to setWindow wins while it lives; otherwise the key window at the time of the
    // call is used.
    if (auto window = m_window.lock())
        return window;
    return ui::Application::sharedApplication()->keyWindow();
}

// Root switching

std::shared_ptr<ui::ViewController> QVMainRouter::bootstrapViewController()
{
    auto data = QVGlobalData::sharedObj();
    // Whether a password is stored decides the first root. The index and controller are recorded
    // here, but installing is left to the caller, unlike the to…StoryBoard methods.
    if (data->password()) {
        m_currentRootIndex = RootHome;
        m_currentRootViewController = rootViewControllerWithSBName("Home");
        initHomeTabBars(std::dynamic_pointer_cast<ui::TabBarController>(m_currentRootViewController));
    } else {
        m_currentRootIndex = RootLoginRegister;
        m_currentRootViewController = rootViewControllerWithSBName("LoginRegister");
    }
    return m_currentRootViewController;
}

void QVMainRouter::toLoginRegisterStoryBoard()
{
    toStoryBoardWithName("LoginRegister", RootLoginRegister);
}

void QVMainRouter::toHomeStoryBoard()
{
    // Already on Home: return only if the window shows the kept shell; otherwise reinstall that
    // same shell without rebuilding it or its tabs.
    if (m_currentRootIndex == RootHome && m_currentRootViewController) {
        auto window = this->window();
        if (window && window->rootViewController() == m_currentRootViewController)
            return;
    } else {
        m_currentRootIndex = RootHome;
        m_currentRootViewController = rootViewControllerWithSBName("Home");
        initHomeTabBars(std::dynamic_pointer_cast<ui::TabBarController>(m_currentRootViewController));
    }
    installRoot();
}

void QVMainRouter::toStoryBoardWithName(const std::string& name, std::int32_t index)
{
    if (m_currentRootIndex == index && m_currentRootViewController) {
        auto window = this->window();
        if (window && window->rootViewController() == m_currentRootViewController)
            return;
    } else {
        m_currentRootIndex = index;
        m_currentRootViewController = rootViewControllerWithSBName(name);
    }
    installRoot();
}

void QVMainRouter::installRoot()
{
    auto window = this->window();
    // Without a window nothing is installed, yet the index and controller are already updated, so
    // a later switch to the same index reinstalls the kept controller.
    if (!window)
        return;
    window->setRootViewController(m_currentRootViewController);
    window->makeKeyAndVisible();
}

void QVMainRouter::initHomeTabBars(const std::shared_ptr<ui::TabBarController>& tabBarController)
{
    if (!tabBarController)
        return;
    std::vector<std::shared_ptr<ui::ViewController>> tabs;
    // A tab whose storyboard or scene is missing is left out, and later tabs shift down: without
    // Category, ShopCar becomes tab 1 of three.
    for (auto& tab : { initVCWithIdentifier("QVHomePageNavigationController", "Home"),
             initVCWithIdentifier("CategoryV2Navigation", "Category"), rootViewControllerWithSBName("ShopCar"),
             rootViewControllerWithSBName("UserCenter") }) {
        if (tab)
            tabs.push_back(tab);
    }
    tabBarController->setViewControllers(std::move(tabs));
}

std::shared_ptr<ui::ViewController> QVMainRouter::rootViewControllerWithSBName(const std::string& name)
{
    auto storyboard = ui::Storyboard::storyboardWithName(name);
    return storyboard ? storyboard->instantiateInitialViewController() : nullptr;
}

std::shared_ptr<ui::ViewController> QVMainRouter::initVCWithIdentifier(const std::string& identifier, const std::string& storyboard)
{
    auto board = ui::Storyboard::storyboardWithName(storyboard);
    return board ? board->instantiateViewControllerWithIdentifier(identifier) : nullptr;
}

// Route dictionaries and app paths

std::shared_ptr<ui::ViewController> QVMainRouter::constructViewController(const fnd::Value& route) const
{
    if (!route.isDictionary())
        return nullptr;
    auto controllerName = route[kRouteController].asString().value_or("");
    if (controllerName.empty())
        return nullptr;
    auto storyboard = route[kRouteStoryboard].asString().value_or("");

    std::shared_ptr<ui::ViewController> controller;
    // With a storyboard the name is a scene identifier there; without one it is looked up as a
    // registered class.
    if (!storyboard.empty())
        controller = initVCWithIdentifier(controllerName, storyboard);
    else
        controller = fnd::ClassRegistry::shared().create<ui::ViewController>(controllerName);
    if (!controller)
        return nullptr;

    if (auto* properties = route[kRouteProperties].asDictionary()) {
        for (const auto& [key, value] : *properties) {
            // Only declared properties take a value, and only one of a type they hold; the
            // screen's view model comes from "viewModel" alone.
            if (key == kRouteViewModel)
                continue;
            fnd::setValueForKey(*controller, key, value);
        }
    }

    const auto& info = route[kRouteViewModel];
    auto modelClass = route[kRouteViewModelClass].asString().value_or("");
    // Both entries are needed, or the screen's viewModel stays untouched; an unknown model class
    // still sets the property, to an empty value.
    if (!info.isNull() && !modelClass.empty()) {
        auto model = QVBaseViewModel::initWithInfo(modelClass, info);
        fnd::setValueForKey(*controller, kRouteViewModel, model ? fnd::Value(model) : fnd::Value());
    }
    return controller;
}

fnd::Value QVMainRouter::parserPath(std::string_view path) const
{
    auto segments = appPathSegments(path);
    if (segments.empty())
        return {};
    const std::string& first = segments[0];
    const std::string* second = segments.size() > 1 ? &segments[1] : nullptr;

    if (first == "coupon")
        return second ? route("PromoteSales", "QVGetCouponController", { { "actId", *second } }) : fnd::Value();
    if (first == "activity")
        return second ? route("Search", "QVExtendSearchController", { { "activityId", *second } }) : fnd::Value();
    if (first == "orders")
        return route("UserCenter", "QVOrderListContainer", { { "oriType", second ? *second : std::string("all") } });
    if (first == "mycoupons")
        return route("UserCenter", "QVCouponController");
    if (first == "favorites")
        return route("Product", "QVFavoritesGoodsesController");
    if (first == "balance")
        return route("UserCenter", "QVBalanceController");
    // A bare "message" skips this block and ends with the empty value below.
    if (first == "message" && second) {
        if (*second == "activity")
            return route(nullptr, "QVActivityMsgListController");
        if (*second == "normal")
            return route(nullptr, "QVMsgListController");
        return {};
    }
    if (first == "modifyStoreName")
        return route(nullptr, "QVShopEditInfoController");
    return {};
}

// Showing from the home tab

void QVMainRouter::toRootThenShowController(const std::shared_ptr<ui::ViewController>& controller)
{
    if (!controller)
        return;
    QVHelper::removeAlert();
    if (m_currentRootViewController && m_currentRootViewController->presentedViewController()) {
        std::weak_ptr<QVMainRouter> weak = weak_from_this();
        // The push waits for the dismissal's completion; the closure holds the controller strongly
        // until then and the router only weakly.
        m_currentRootViewController->dismissViewController(false, [weak, controller] {
            auto self = weak.lock();
            if (!self)
                return;
            if (auto navigation = self->toHomeNavigationController())
                navigation->pushViewController(controller, true);
        });
        return;
    }
    if (auto navigation = toHomeNavigationController())
        navigation->pushViewController(controller, true);
}

std::shared_ptr<ui::NavigationController> QVMainRouter::toHomeNavigationController()
{
    auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(m_currentRootViewController);
    if (!tabs)
        return nullptr;
    // Popping the tab being left means it shows its root screen when the user returns to it.
    if (auto selected = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController()))
        selected->popToRootViewController(false);
    if (tabs->viewControllers().empty())
        return nullptr;
    // If tab 0 is not a navigation controller, the cast gives null and nothing is pushed.
    tabs->setSelectedIndex(0);
    return std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
}

void QVMainRouter::fromHomeToPath(std::string_view path)
{
    // An unparsable path stops here; a route that builds no controller gives null, which
    // toRootThenShowController ignores.
    auto routeDictionary = parserPath(path);
    if (routeDictionary.isNull())
        return;
    toRootThenShowController(constructViewController(routeDictionary));
}

bool QVMainRouter::isSecureWebURL(std::string_view url)
{
    for (unsigned char c : url) {
        // Any space, control byte or DEL rejects the whole address before parsing.
        if (c <= 0x20 || c == 0x7f)
            return false;
    }
    // Written out as "https://" and a host: the shortened forms the URL Standard also reads
    // ("https:host", "https:///host") are not taken from server data.
    constexpr std::string_view https = "https://";
    if (url.size() <= https.size() || url[https.size()] == '/' || url[https.size()] == '\\')
        return false;
    for (std::size_t i = 0; i < https.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != https[i])
            return false;
    }
    auto address = fnd::WebAddress::parse(url);
    return address && address->scheme() == "https" && !address->host().empty();
}

std::shared_ptr<ui::ViewController> QVMainRouter::webScreenForURL(const std::string& url)
{
    if (!isSecureWebURL(url))
        return nullptr;
    // Hosts outside the deployment's list open in the system browser instead; returning null keeps
    // callers from pushing anything.
    if (!web::HostFilter::parse(DeploymentSettings::webAllowedHosts()).allowsURL(url)) {
        ui::Application::sharedApplication()->openURL(url);
        return nullptr;
    }
    auto controller = initVCWithIdentifier("QVWebViewController", "Common");
    if (controller)
        fnd::setValueForKey(*controller, "webUrl", url);
    return controller;
}

void QVMainRouter::fromHomeToWeb(const std::string& url)
{
    auto controller = webScreenForURL(url);
    if (!controller)
        return;
    // Set here because this screen does not come through route(), which sets it for path routes.
    controller->setHidesBottomBarWhenPushed(true);
    toRootThenShowController(controller);
}

// The HTTP layer's notifications

std::string QVMainRouter::storePageURL()
{
    // Any hostEnv other than 2 leads to the beta page.
    return QVGlobalData::sharedObj()->hostEnv() == 2 ? DeploymentSettings::storeURL() : DeploymentSettings::betaURL();
}

void QVMainRouter::showFailureAlert(const fnd::Notification& notification, bool versionFailure)
{
    QVHelper::removeAllPopupView();
    std::string message;
    // With no error in userInfo the alert's message stays empty.
    if (auto error = notification.userInfo["error"].asError())
        message = error->localizedDescription();

    auto alert = AlertViewManager::alertManagerWithTitle(versionFailure ? "版本过低" : "用户登录失败", message, AlertViewManager::StyleAlert);
    std::weak_ptr<QVMainRouter> weak = weak_from_this();
    // The version button uses no router state and captures nothing; the sign-in button switches to
    // login through a weak reference.
    if (versionFailure) {
        alert->addAction(AlertAction::actionWithTitle("确认", ui::AlertActionStyle::Cancel,
            [](const std::shared_ptr<AlertAction>&) { ui::Application::sharedApplication()->openURL(storePageURL()); }));
    } else {
        alert->addAction(AlertAction::actionWithTitle("确认", ui::AlertActionStyle::Cancel, [weak](const std::shared_ptr<AlertAction>&) {
            if (auto self = weak.lock())
                self->toLoginRegisterStoryBoard();
        }));
    }

    auto top = topViewController();
    // An alert already on top is dismissed without animation, and the new one goes to its
    // presenter, or to the new top when it has none, so only one alert shows.
    if (std::dynamic_pointer_cast<ui::AlertController>(top)) {
        auto presenting = top->presentingViewController();
        top->dismissViewController(false);
        alert->showInController(presenting ? presenting : topViewController());
        return;
    }
    alert->showInController(top);
}

std::vector<std::string> appPathSegments(std::string_view path)
{
    const std::string_view scheme = kQVAppPathScheme;
    if (!path.starts_with(scheme))
        return {};
    std::string rest;
    for (std::size_t i = 0; i < path.size();) {
        if (path.substr(i).starts_with(scheme)) {
            i += scheme.size();
            continue;
        }
        rest.push_back(path[i++]);
    }
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (true) {
        // Empty pieces are kept, so "a//b" gives a, empty and b, and a trailing slash adds an
        // empty last segment.
        auto slash = rest.find('/', start);
        if (slash == std::string::npos) {
            segments.emplace_back(rest.substr(start));
            return segments;
        }
        segments.emplace_back(rest.substr(start, slash - start));
        start = slash + 1;
    }
}
