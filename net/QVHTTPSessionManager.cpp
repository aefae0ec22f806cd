/*
 * Wraps one shared session, built for the service host, in request signals that unwrap the reply
 * envelope. A "data.code" of 200 delivers "data" and other codes become server errors; HTTP 401
 * becomes -10000, and 455 posts the version notification. The rac_ variants retry once after a
 * silent re-login when an attempt fails with -10000. A successful login archives the cookies as
 * JSON in the keychain, and loadHTTPCookie restores them from there.
 */
#include "net/QVHTTPSessionManager.h"

#include "core/QVGlobalData.h"
#include "core/QVKeyChainManager.h"
#include "net/QVLocalizedHTTPError.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Check.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/URLEncoding.h"
#include "platform/net/CookieStorage.h"
#include "platform/net/DefaultHeaders.h"

#include <mutex>

namespace {

constexpr const char* LoginPath = "api/auth/token";
constexpr dispatch::TimeInterval RequestTimeout = 20;
// Where the cookie archive lives: a keychain item (owner-only file), never user defaults.
constexpr const char* CookieArchiveService = "cookies";
constexpr const char* CookieArchiveAccount = "archive";

fnd::SharedInstance<QVHTTPSessionManager>& sharedSlot()
{
    // Allocated on the heap and never deleted, so the slot is not destroyed at exit; the factory
    // reads the service host when it first runs.
    static auto* slot = new fnd::SharedInstance<QVHTTPSessionManager>(
        [] { return QVHTTPSessionManager::initWithBaseURL(QVGlobalData::sharedObj()->serviceHost()); });
    return *slot;
}

bool isSupportedMethod(std::string_view method)
{
    // Any other method string, including lower-case "get", makes requestOfApi fail with -10001
    // before a task is created.
    return method == "GET" || method == "POST" || method == "PUT" || method == "DELETE";
}

// "code" counts only as a JSON number; anything else (a string, null, a boolean) is missing.
const fnd::Value* codeMember(const fnd::Value& data)
{
    auto& member = data["code"];
    if (member.type() == fnd::Value::Type::Integer || member.type() == fnd::Value::Type::Double)
        return &member;
    return nullptr;
}

// Success only for the number 200 itself (200.5 is not).
bool isSuccessCode(const fnd::Value* code)
{
    // A missing code counts as failure; for example, 200 and 200.0 succeed, while 201 and 200.5
    // fail.
    return code && code->asNumber() == 200.0;
}

// The code's integer value, saturated for numbers outside the 64-bit range; 0 when missing.
std::int64_t integerCode(const fnd::Value* code)
{
    // For example, code 500 gives 500, and a missing code gives 0, so such a reply fails with code
    // 0.
    return code ? code->asInteger().value_or(0) : 0;
}

std::string descriptionMember(const fnd::Value& value)
{
    return value["desc"].asString().value_or("");
}

}

std::shared_ptr<QVHTTPSessionManager> QVHTTPSessionManager::defaultManager()
{
    return sharedSlot().get();
}

void QVHTTPSessionManager::resetForTesting()
{
    sharedSlot().reset();
}

QVHTTPSessionManager::QVHTTPSessionManager(std::shared_ptr<net::SessionManager> session)
    : m_session(std::move(session))
{
}

std::shared_ptr<QVHTTPSessionManager> QVHTTPSessionManager::initWithBaseURL(std::string baseURL,
    std::optional<net::SessionConfiguration> sessionConfiguration)
{
    auto global = QVGlobalData::sharedObj();
    net::SessionConfiguration configuration;
    // A configuration passed in by the caller is used as given, so it must turn on cookie handling
    // itself; the three headers below are added in either case.
    if (sessionConfiguration)
        configuration = *sessionConfiguration;
    else
        configuration.HTTPShouldSetCookies = true; // the default configuration keeps the session cookie
    configuration.HTTPAdditionalHeaders["Selto-User-Agent"] = "mobile";
    configuration.HTTPAdditionalHeaders["Selto-Client-Version"] = "ios.store.client:" + global->version();
    configuration.HTTPAdditionalHeaders["Selto-IOS-Build"] = global->bulid();

    auto name = fnd::Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleName").asString();
    // The application name comes from the bundle's name, with a fixed fallback when that key is
    // missing.
    net::DefaultHeaders::setApplication(name.value_or("Cratemill"), global->version());

    auto session = net::SessionManager::create(std::move(baseURL), std::move(configuration));
    session->setRequestSerializer(net::SessionManager::RequestSerializer::JSON);
    session->setResponseSerializer(net::SessionManager::ResponseSerializer::JSON);
    session->setTimeoutInterval(RequestTimeout);
    return std::shared_ptr<QVHTTPSessionManager>(new QVHTTPSessionManager(std::move(session)));
}

net::DataTask::Success QVHTTPSessionManager::successHandle(const rx::Subscriber<fnd::Value>& subscriber) const
{
    return [subscriber](const std::shared_ptr<net::DataTask>&, const fnd::Value& reply) {
        // The outcome depends on the "code" inside the reply's "data" object, not on the HTTP
        // status of a reply that reached this handler.
        auto& data = reply["data"];
        auto* code = codeMember(data);
        if (isSuccessCode(code)) {
            subscriber.sendNext(data);
            subscriber.sendCompleted();
            return;
        }
        // For example, {"code": 403, "desc": "x"} fails with code 403 and message "x" in the
        // server domain.
        subscriber.sendError(fnd::Error::make(kQVServerDomain, integerCode(code), descriptionMember(data)));
    };
}

net::DataTask::Failure QVHTTPSessionManager::errorHandle(const rx::Subscriber<fnd::Value>& subscriber) const
{
    return [subscriber](const std::shared_ptr<net::DataTask>& task, const fnd::Error& error) {
        // Without a task or a response the status is 0, which falls through to the localized HTTP
        // error.
        int status = task && task->response() ? task->response()->statusCode() : 0;
        if (status == 401) {
            // 401 is mapped to -10000, the code that retryingOnceAfterLogin treats as an expired
            // session.
            subscriber.sendError(fnd::Error(kQVServerDomain, -10000));
            return;
        }
        if (status == 455) {
            auto versionError = fnd::Error::make(kQVServerDomain, -10004, std::string("当前版本过低，请升级app"));
            fnd::NotificationCenter::defaultCenter().postNotificationName(kVersionFailedNotifiation, {},
                fnd::Value::dictionary({ { "error", versionError } }));
            // A 455 completes with neither a value nor an error, so subscribers see an empty
            // success while the notification carries the upgrade error.
            subscriber.sendCompleted();
            return;
        }
        subscriber.sendError(QVLocalizedHTTPError(error, status));
    };
}

rx::Signal<fnd::Value> QVHTTPSessionManager::requestOfApi(std::string path, fnd::Value parameters, std::string method)
{
    CM_CHECK_MAIN_THREAD();
    auto self = shared_from_this();
    return rx::Signal<fnd::Value>::create(
        [self, path = std::move(path), parameters = std::move(parameters), method = std::move(method)](
            rx::Subscriber<fnd::Value> subscriber) -> std::shared_ptr<rx::Disposable> {
            // The method is checked for each subscription, so an unsupported method still builds a
            // signal and only fails with -10001 when subscribed.
            if (!isSupportedMethod(method)) {
                subscriber.sendError(fnd::Error(kQVServerDomain, -10001));
                return nullptr;
            }
            // The path is URL-escaped here, so callers pass raw path text; each subscription
            // creates its own task.
            auto task = self->m_session->dataTask(method, fnd::URLEncoding::escapingURLString(path), parameters,
                self->successHandle(subscriber), self->errorHandle(subscriber));
            // The disposable holds the task weakly: disposing cancels a task that still exists and
            // does nothing once it is gone.
            std::weak_ptr<net::DataTask> weakTask = task;
            return rx::Disposable::create([weakTask] {
                if (auto task = weakTask.lock())
                    task->cancel();
            });
        });
}

rx::Signal<fnd::Value> QVHTTPSessionManager::uploadQVFormData(std::vector<std::shared_ptr<QVFormDatum>> data,
    std::string api, fnd::Value parameters)
{
    CM_CHECK_MAIN_THREAD();
    auto self = shared_from_this();
    return rx::Signal<fnd::Value>::create(
        [self, data = std::move(data), api = std::move(api), parameters = std::move(parameters)](
            rx::Subscriber<fnd::Value> subscriber) -> std::shared_ptr<rx::Disposable> {
            auto task = self->m_session->multipartPOST(
                fnd::URLEncoding::escapingURLString(api), parameters,
                [&data](net::MultipartFormData& form) {
                    for (auto& datum : data) {
                        if (datum)
                            form.appendFilePart(datum->data(), datum->name(), datum->fileName(), datum->mimeType());
                    }
                },
                self->successHandle(subscriber), self->errorHandle(subscriber));
            std::weak_ptr<net::DataTask> weakTask = task;
            return rx::Disposable::create([weakTask] {
                if (auto task = weakTask.lock())
                    task->cancel();
            });
        });
}

rx::Signal<fnd::Value> QVHTTPSessionManager::retryingOnceAfterLogin(std::function<rx::Signal<fnd::Value>()> attempt)
{
    std::weak_ptr<QVHTTPSessionManager> weak = weak_from_this();
    // Only server-domain errors with code -10000 lead to a retry; any other error, or a manager
    // that has been released, passes through unchanged. The re-login uses authorize, so a refusal
    // also clears the stored user; its value is ignored and the attempt runs again once it
    // completes.
    return attempt().catchError([weak, attempt](const fnd::Error& error) {
        auto self = weak.lock();
        if (!self || error.domain() != kQVServerDomain || error.code() != -10000)
            return rx::Signal<fnd::Value>::error(error);
        // The outcome of the second attempt is final: a second -10000 is not caught again.
        return self->authorize().ignoreValues().then([attempt] { return attempt(); });
    });
}

rx::Signal<fnd::Value> QVHTTPSessionManager::rac_requestOfApi(std::string path, fnd::Value parameters, std::string method)
{
    CM_CHECK_MAIN_THREAD();
    std::weak_ptr<QVHTTPSessionManager> weak = weak_from_this();
    return retryingOnceAfterLogin([weak, path = std::move(path), parameters = std::move(parameters), method = std::move(method)] {
        auto self = weak.lock();
        // If the manager has been released, the attempt is an empty signal that completes without
        // a value.
        return self ? self->requestOfApi(path, parameters, method) : rx::Signal<fnd::Value>::empty();
    });
}

rx::Signal<fnd::Value> QVHTTPSessionManager::rac_uploadQVFormData(std::vector<std::shared_ptr<QVFormDatum>> data,
    std::string api, fnd::Value parameters)
{
    CM_CHECK_MAIN_THREAD();
    std::weak_ptr<QVHTTPSessionManager> weak = weak_from_this();
    return retryingOnceAfterLogin([weak, data = std::move(data), api = std::move(api), parameters = std::move(parameters)] {
        auto self = weak.lock();
        return self ? self->uploadQVFormData(data, api, parameters) : rx::Signal<fnd::Value>::empty();
    })
        .replayLazily();
}

rx::Signal<fnd::Value> QVHTTPSessionManager::authorize()
{
    // Used for the silent re-login: a refusal also clears the stored user and posts
    // kAuthorizedFailedNotification.
    return loginRequest(true);
}

rx::Signal<fnd::Value> QVHTTPSessionManager::login()
{
    // Used for an explicit sign-in, where a refusal leaves the stored credentials in place.
    return loginRequest(false);
}

rx::Signal<fnd::Value> QVHTTPSessionManager::loginRequest(bool clearOnRefusal)
{
    CM_CHECK_MAIN_THREAD();
    auto self = shared_from_this();
    return rx::Signal<fnd::Value>::create([self, clearOnRefusal](rx::Subscriber<fnd::Value> subscriber) -> std::shared_ptr<rx::Disposable> {
        auto global = QVGlobalData::sharedObj();
        auto userName = global->userName();
        auto password = global->password();
        // Fails with -10002, without any network call, when either credential is absent.
        if (!userName || !password) {
            subscriber.sendError(fnd::Error::make(kQVServerDomain, -10002, std::string("没有找到用户名或密码")));
            return nullptr;
        }
        // The credentials are read at subscription time, so each subscription signs in with the
        // values stored at that moment.
        auto body = fnd::Value::dictionary({ { "loginName", *userName }, { "loginPass", *password }, { "isWeb", true } });
        auto accepted = [subscriber, clearOnRefusal, password](const std::shared_ptr<net::DataTask>&, const fnd::Value& reply) {
            auto& data = reply["data"];
            auto global = QVGlobalData::sharedObj();
            if (isSuccessCode(codeMember(data))) {
                // The cookies are archived before the value is sent, so a subscriber that reacts
                // to success finds them already saved.
                saveHTTPCookie();
                global->updatePassword(password);
                subscriber.sendNext(data);
                subscriber.sendCompleted();
                return;
            }
            auto refusal = fnd::Error::make(kQVServerDomain, -10000, descriptionMember(data));
            // The user-name check means the clean-up and the notification are skipped when no user
            // name is stored.
            if (clearOnRefusal && global->userName()) {
                global->cleanUserInfo();
                fnd::NotificationCenter::defaultCenter().postNotificationName(kAuthorizedFailedNotification, {},
                    fnd::Value::dictionary({ { "error", refusal } }));
            }
            subscriber.sendError(refusal);
        };
        auto failed = [subscriber](const std::shared_ptr<net::DataTask>&, const fnd::Error& error) {
            // This error is built from the failure's own code, not from an HTTP status as in
            // errorHandle.
            subscriber.sendError(QVLocalizedHTTPError(error, error.code()));
        };
        // Not cancelled when the subscription is disposed: an accepted login still saves its cookies.
        self->m_session->POST(LoginPath, body, std::move(accepted), std::move(failed));
        return nullptr;
    });
}

void QVHTTPSessionManager::saveHTTPCookie()
{
    fnd::Value archive = fnd::Value::array();
    for (auto& cookie : net::CookieStorage::shared().cookies())
        archive.append(cookie.toValue());
    // Every cookie in the shared store, whatever its host, is saved as one JSON array text in the
    // keychain item.
    QVKeyChainManager::saveValue(archive.dump(), CookieArchiveAccount, CookieArchiveService, true);
}

void QVHTTPSessionManager::clearHTTPCookie()
{
    net::CookieStorage::shared().deleteAllCookies();
    QVKeyChainManager::deleteValueByKey(CookieArchiveAccount, CookieArchiveService);
}

std::optional<std::vector<net::Cookie>> QVHTTPSessionManager::cachedCookiesArray()
{
    auto text = QVKeyChainManager::valueForkey(CookieArchiveAccount, CookieArchiveService);
    if (!text)
        return std::nullopt;
    // Text that cannot be parsed, or is not an array, gives nullopt just like a missing item;
    // entries that Cookie::fromValue rejects are dropped, so the result can be empty.
    auto archive = fnd::Value::parseJson(*text);
    if (!archive || !archive->isArray())
        return std::nullopt;
    std::vector<net::Cookie> cookies;
    for (auto& item : archive->items()) {
        if (auto cookie = net::Cookie::fromValue(item))
            cookies.push_back(std::move(*cookie));
    }
    return cookies;
}

void QVHTTPSessionManager::loadHTTPCookie()
{
    // A missing or unreadable archive leaves the store untouched, while a valid empty array is
    // still passed to setCookies.
    if (auto cookies = cachedCookiesArray())
        net::CookieStorage::shared().setCookies(*cookies);
}
