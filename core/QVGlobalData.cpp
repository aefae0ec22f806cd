/*
 * Keeps one lazily made session per process. create() runs initialise(), which fixes the
 * installation id, copies the bundle's version data into user defaults, chooses the API host and
 * starts watching that host's reachability. Account values are cached in memory and loaded from
 * user defaults or the keychain on first read; setters write through before updating the cache.
 * The update check is a command whose answers reach an injected alert presenter; the check itself
 * is injected too.
 */
#include "core/QVGlobalData.h"
#include "core/DeploymentSettings.h"

#include "core/QVKeyChainManager.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Uuid.h"
#include "platform/kit/Device.h"
#include "platform/kit/PushClient.h"
#include "platform/kit/RemoteNotifications.h"
#include "platform/web/WebView.h"

namespace {

fnd::SharedInstance<QVGlobalData>& sharedSlot()
{
    // Allocated with new and never deleted, so the slot is not destroyed at process exit; it calls
    // create() whenever it needs an instance.
    static auto* slot = new fnd::SharedInstance<QVGlobalData>(&QVGlobalData::create);
    return *slot;
}

std::string infoString(const char* key)
{
    // A missing key or a value that is not a string gives an empty string.
    return fnd::Bundle::mainBundle().objectForInfoDictionaryKey(key).asString().value_or("");
}

// "https://api.example.com:8443/v2/" -> "api.example.com"; "http://[::1]:80/" -> "::1".
std::string hostOfURL(std::string_view url)
{
    auto scheme = url.find("://");
    if (scheme != std::string_view::npos)
        url.remove_prefix(scheme + 3);
    // Path, query and fragment are cut first, so an '@' or ':' inside them is not mistaken for
    // user info or a port.
    url = url.substr(0, url.find_first_of("/?#"));
    // rfind keeps only what follows the last '@', so "user:pw@host:80" becomes "host:80".
    if (auto at = url.rfind('@'); at != std::string_view::npos)
        url.remove_prefix(at + 1);
    if (url.starts_with('[')) {
        auto close = url.find(']');
        return std::string(url.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    }
    // With no port, find returns npos and substr keeps the whole host.
    return std::string(url.substr(0, url.find(':')));
}

}

std::shared_ptr<QVGlobalData> QVGlobalData::sharedObj()
{
    return sharedSlot().get();
}

void QVGlobalData::resetForTesting()
{
    sharedSlot().reset();
}

std::shared_ptr<QVGlobalData> QVGlobalData::create()
{
    auto data = std::shared_ptr<QVGlobalData>(new QVGlobalData());
    data->initialise();
    return data;
}

QVGlobalData::~QVGlobalData()
{
    if (m_updateSubscription)
        m_updateSubscription->dispose();
    if (m_reachability)
        m_reachability->stopMonitoring();
}

void QVGlobalData::initialise()
{
    auto& defaults = fnd::UserDefaults::standardUserDefaults();

    // Cleared so the first reads after a start go back to user defaults and the keychain.
    m_userName.reset();
    m_password.reset();
    m_isInitComplete.set(false);

    // The vendor identifier wins when it is present and non-empty. Otherwise a stored id is used.
    // Only when neither exists is a random UUID made and saved, so later launches reuse it.
    auto vendor = kit::Device::current().identifierForVendor();
    if (vendor && !vendor->empty()) {
        m_uuid = *vendor;
    } else if (auto stored = defaults.objectForKey(kQVAppUUID).asString()) {
        m_uuid = *stored;
    } else {
        m_uuid = fnd::Uuid::random().UUIDString();
        defaults.setString(m_uuid, kQVAppUUID);
    }

    m_version = infoString("CFBundleShortVersionString");
    defaults.setString(m_version, "Setting_Version");
    m_bulid = infoString("CFBundleVersion");
    defaults.setString(m_bulid, "Setting_Build");
    m_settingRev = infoString("QVSettingRev");
    defaults.setString(m_settingRev, "Setting_Rev");

    m_hostEnv = 2;
    m_serviceHost = DeploymentSettings::apiBaseURL();

    // Needs m_serviceHost set first, because the monitored host is parsed from it.
    initNetworkReachabilityManager();

    auto introVersion = defaults.objectForKey("QVIntroVer");
    // The intro shows unless a number of at least 1 is stored under QVIntroVer, so a missing value
    // (as on a first launch) shows it. Writing 1 afterwards makes the next launch skip it.
    m_isShowIntro = !(introVersion.isNumber() && introVersion.integerValue() >= 1);
    defaults.setInteger(1, "QVIntroVer");
    defaults.synchronize();
}

void QVGlobalData::initNetworkReachabilityManager()
{
    // The old monitor is stopped before it is replaced, so a repeated call does not leave it
    // running.
    if (m_reachability)
        m_reachability->stopMonitoring();
    m_reachability = net::Reachability::create(hostOfURL(m_serviceHost));
    // The handler captures nothing, so it keeps neither this object nor the monitor alive.
    m_reachability->setStatusChangeHandler([](net::Reachability::Status status) {
        const char* name = nullptr;
        switch (status) {
        case net::Reachability::Status::ReachableViaWWAN:
        case net::Reachability::Status::ReachableViaWiFi:
            name = kNetworkReachable;
            break;
        case net::Reachability::Status::NotReachable:
            name = kNetworkNotReachable;
            break;
        // Unknown posts nothing, so observers only hear reachable or not reachable.
        case net::Reachability::Status::Unknown:
            break;
        }
        if (!name)
            return;
        // Posting is deferred to the main run loop, whichever thread calls the handler. name
        // points at a constant string, so capturing the pointer is enough.
        dispatch::RunLoop::main().post([name] { fnd::NotificationCenter::defaultCenter().postNotificationName(name); });
    });
    m_reachability->startMonitoring();
}

const std::string& QVGlobalData::userAgent()
{
    if (!m_userAgent)
        m_userAgent = web::WebView::standardUserAgent();
    return *m_userAgent;
}

std::optional<std::string> QVGlobalData::userName()
{
    if (!m_userName)
        m_userName = fnd::UserDefaults::standardUserDefaults().objectForKey(kUserNameKey).asString();
    return m_userName;
}

void QVGlobalData::setUserName(std::optional<std::string> userName)
{
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    if (userName)
        defaults.setString(*userName, kUserNameKey);
    else
        defaults.removeObjectForKey(kUserNameKey);
    defaults.synchronize();
    m_userName = std::move(userName);
}

std::optional<std::int64_t> QVGlobalData::userId()
{
    if (!m_userId) {
        auto stored = fnd::UserDefaults::standardUserDefaults().objectForKey(kUserIdKey);
        // Only numbers are accepted, and booleans are excluded, so a stored YES is not read as id
        // 1.
        if (stored.isNumber() && !stored.isBool())
            m_userId = stored.asInteger();
    }
    return m_userId;
}

void QVGlobalData::setUserId(std::optional<std::int64_t> userId)
{
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    if (userId)
        defaults.setInteger(*userId, kUserIdKey);
    else
        defaults.removeObjectForKey(kUserIdKey);
    defaults.synchronize();
    m_userId = userId;
}

std::optional<std::string> QVGlobalData::password()
{
    if (!m_password) {
        // Without a user name there is no keychain account to look up. The result stays nullopt,
        // and the next call tries again.
        if (auto name = userName())
            m_password = QVKeyChainManager::valueForkey(*name, kPasswordKey);
    }
    return m_password;
}

void QVGlobalData::setPassword(std::optional<std::string> password)
{
    m_password = std::move(password);
}

void QVGlobalData::updatePassword(std::optional<std::string> password)
{
    auto name = userName();
    if (!name) {
        m_password.reset();
        return;
    }
    if (password) {
        m_password = password;
        QVKeyChainManager::saveValue(*password, *name, kPasswordKey, true);
    } else {
        m_password.reset();
        QVKeyChainManager::deleteValueByKey(*name, kPasswordKey);
    }
}

void QVGlobalData::cleanUserInfo()
{
    // The name is saved as the last user before anything is cleared.
    if (auto name = userName()) {
        auto& defaults = fnd::UserDefaults::standardUserDefaults();
        defaults.setString(*name, kLastUserNameKey);
        defaults.synchronize();
    }
    // Must come before setUserName(nullopt): with no user name it would only clear memory and
    // leave the keychain entry in place.
    updatePassword(std::nullopt);
    setUserName(std::nullopt);
    setUserId(std::nullopt);
    setIsInitComplete(false);
    kit::PushClient::shared().unregisterDevice();
}

void QVGlobalData::setIsShowIntro(bool value)
{
    m_isShowIntro = value;
}

void QVGlobalData::registerPushInfo(const std::optional<std::string>&)
{
    std::weak_ptr<QVGlobalData> weak = weak_from_this();
    // Holds only a weak reference, so a released instance registers nothing.
    kit::PushClient::shared().prepareForReRegistration([weak](kit::PushClient::RegistrationState state) {
        auto self = weak.lock();
        if (!self || state == kit::PushClient::RegistrationState::Unregistered)
            return;
        // This platform offers the newer registration.
        self->registerPushForIOS8();
    });
}

void QVGlobalData::registerPushForIOS8()
{
    kit::UserNotificationAction accept;
    accept.identifier = "ACCEPT_IDENTIFIER";
    accept.title = "Accept";
    accept.activationMode = kit::UserNotificationAction::ActivationMode::Foreground;
    accept.destructive = false;
    accept.authenticationRequired = false;

    kit::UserNotificationCategory invite;
    invite.identifier = "INVITE_CATEGORY";
    invite.defaultContextActions = { accept };
    invite.minimalContextActions = { accept };

    kit::UserNotificationSettings settings;
    settings.types = kit::UserNotificationTypeBadge | kit::UserNotificationTypeSound | kit::UserNotificationTypeAlert;
    settings.categories = { invite };

    auto& notifications = kit::RemoteNotifications::shared();
    notifications.registerUserNotificationSettings(std::move(settings));
    notifications.registerForRemoteNotifications();
}

void QVGlobalData::registerPush()
{
    kit::RemoteNotifications::shared().registerForRemoteNotificationTypes(
        kit::UserNotificationTypeBadge | kit::UserNotificationTypeSound | kit::UserNotificationTypeAlert);
}

std::shared_ptr<rx::Command<fnd::Value, bool>> QVGlobalData::checkUpdateCMD()
{
    // Built once per instance. Later calls return the same command and add no further
    // subscription.
    if (m_checkUpdateCMD)
        return m_checkUpdateCMD;
    std::weak_ptr<QVGlobalData> weak = weak_from_this();
    m_checkUpdateCMD = rx::Command<fnd::Value, bool>::create([weak](const fnd::Value&) {
        auto self = weak.lock();
        // Without an installed check the command runs an empty signal, which completes with no
        // value, so no alert is shown.
        if (!self || !self->m_versionCheck)
            return rx::Signal<bool>::empty();
        auto check = self->m_versionCheck;
        return check();
    });
    // switchToLatest follows only the newest execution, and only a true answer reaches
    // showUpdateAlert. The subscription is kept so the destructor can dispose of it.
    m_updateSubscription = m_checkUpdateCMD->executionSignals().switchToLatest().subscribeNext([weak](const bool& newer) {
        if (!newer)
            return;
        if (auto self = weak.lock())
            self->showUpdateAlert();
    });
    return m_checkUpdateCMD;
}

void QVGlobalData::checkAppUpdate()
{
    checkUpdateCMD()->execute(fnd::Value());
}

void QVGlobalData::showUpdateAlert()
{
    // With no presenter installed, the answer is dropped rather than kept for later.
    if (!m_updateAlertPresenter)
        return;
    UpdateAlert alert {
        "有新的版本",
        "点击 确认 升级",
        "确认",
        "取消",
        m_hostEnv == 2 ? DeploymentSettings::storeURL() : DeploymentSettings::betaURL(),
    };
    // Copied so the presenter stays alive even if it replaces itself during the call.
    auto presenter = m_updateAlertPresenter;
    presenter(alert);
}
