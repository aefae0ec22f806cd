/*
 * Builds the account, store, address and supplier requests on the shared HTTP session manager,
 * mostly through its re-login variant. Sign-in, registration and password reset keep
 * QVGlobalData's user name, password and user id in step with the server. The default address id
 * is stored only in local user defaults, under a key derived from the current user id. Logout
 * pairs an unretried POST with local clean-up.
 */
#include "net/QVAccountService.h"

#include "core/QVGlobalData.h"
#include "net/QVFormDatum.h"
#include "net/QVHTTPSessionManager.h"
#include "net/QVServicePath.h"

#include "platform/foundation/UserDefaults.h"

namespace {

// Every request made through this helper gets the single re-login retry after -10000 that
// rac_requestOfApi adds.
rx::Signal<fnd::Value> request(std::string path, fnd::Value parameters, const char* method)
{
    return QVHTTPSessionManager::defaultManager()->rac_requestOfApi(std::move(path), std::move(parameters), method);
}

// The form (a dictionary; anything else counts as an empty one) with "isWeb": true.
fnd::Value webForm(const fnd::Value& form)
{
    // Works on a copy, so the caller's form is not changed; for example, {"mobile": "1"} is sent
    // as {"mobile": "1", "isWeb": true}.
    fnd::Value copy = form.isDictionary() ? form : fnd::Value::dictionary();
    copy.set("isWeb", true);
    return copy;
}

}

rx::Signal<fnd::Value> QVAccountService::loginWithUsername(std::string userName, std::string password)
{
    // The credentials are stored before the request because login() reads them from QVGlobalData,
    // not from these arguments.
    auto global = QVGlobalData::sharedObj();
    global->setUserName(std::move(userName));
    global->setPassword(std::move(password));
    return QVHTTPSessionManager::defaultManager()->login().doNext([](const fnd::Value& data) {
        auto global = QVGlobalData::sharedObj();
        // A store id that is not a JSON number (text, a boolean) counts as missing.
        auto& storeId = data["user"]["storeId"];
        bool isNumber = storeId.type() == fnd::Value::Type::Integer || storeId.type() == fnd::Value::Type::Double;
        // For example, a storeId of 42 or 42.0 sets user id 42, while the text "42" makes the user
        // id absent.
        global->setUserId(isNumber ? storeId.asInteger() : std::nullopt);
        global->registerPushInfo(data["name"].asString());
    });
}

void QVAccountService::updateAccountPassword(std::optional<std::string> password)
{
    QVGlobalData::sharedObj()->updatePassword(std::move(password));
}

void QVAccountService::logout()
{
    // Fire and forget, past the reply envelope (a 455 here must not offer the update): the local
    // sign-out below does not depend on the server. The request carries the ending session's
    // cookie, but its reply may come after the next sign-in: it must not touch the cookies then.
    auto session = QVHTTPSessionManager::defaultManager()->session();
    // requestWithMethod returns a variant and only the URLRequest alternative is sent, so if no
    // request can be built the server call is skipped while the local sign-out below still runs.
    auto made = session->requestWithMethod("POST", "api/auth/logout", {});
    if (auto* request = std::get_if<net::URLRequest>(&made)) {
        request->storesReplyCookies = false;
        session->dataTaskWithRequest(std::move(*request), nullptr, nullptr);
    }
    // Both the live cookie store and the keychain archive are cleared, so loadHTTPCookie cannot
    // bring the old session back.
    QVHTTPSessionManager::clearHTTPCookie();
    QVGlobalData::sharedObj()->cleanUserInfo();
}

rx::Signal<fnd::Value> QVAccountService::validInvitCodeSignal(const std::string& code)
{
    return request("/api/store/invited/" + QVServicePath::component(code), {}, kQVHTTPMethodPOST);
}

rx::Signal<fnd::Value> QVAccountService::validSMSCodeSignal(std::string mobile, std::string areaCode)
{
    return request("/api/register/sms", fnd::Value::dictionary({ { "mobile", std::move(mobile) }, { "areaCode", std::move(areaCode) } }),
        kQVHTTPMethodPOST);
}

rx::Signal<fnd::Value> QVAccountService::findPasswdSMSCodeSignal(std::string mobile, std::string areaCode)
{
    return request("/api/auth/pwdsms", fnd::Value::dictionary({ { "mobile", std::move(mobile) }, { "areaCode", std::move(areaCode) } }),
        kQVHTTPMethodPOST);
}

rx::Signal<fnd::Value> QVAccountService::registerSignal(const fnd::Value& form)
{
    auto parameters = webForm(form);
    auto global = QVGlobalData::sharedObj();
    // The credentials come from the caller's form, not the copy, and they are stored even if the
    // request later fails.
    global->setUserName(form["mobile"].asString());
    global->setPassword(form["password"].asString());
    return request("/api/register", std::move(parameters), kQVHTTPMethodPOST);
}

rx::Signal<fnd::Value> QVAccountService::resetPassword(const fnd::Value& form)
{
    return resetPassword(form, true);
}

rx::Signal<fnd::Value> QVAccountService::resetPassword(const fnd::Value& form, bool keepPassword)
{
    auto sent = request("/api/auth/password", webForm(form), kQVHTTPMethodPOST);
    if (!keepPassword)
        return sent;
    // The password is read when the signal is built, so it is fixed at that moment.
    auto password = form["password"].asString();
    // updatePassword runs for each value sent, which happens only after a reply with code 200.
    return sent.doNext([password](const fnd::Value&) { QVGlobalData::sharedObj()->updatePassword(password); });
}

rx::Signal<fnd::Value> QVAccountService::loginInfoSignal()
{
    return request("/api/auth/userInfo", {}, kQVHTTPMethodGET);
}

rx::Signal<fnd::Value> QVAccountService::updateShopInfoSignal(const fnd::Value& form)
{
    return request("/api/store/info", form, kQVHTTPMethodPOST);
}

rx::Signal<fnd::Value> QVAccountService::shopInfo()
{
    return request("/api/store/info", {}, kQVHTTPMethodGET);
}

rx::Signal<fnd::Value> QVAccountService::addAddress(const fnd::Value& form)
{
    return request("/api/store/receiveInfo", form, kQVHTTPMethodPOST);
}

rx::Signal<fnd::Value> QVAccountService::delAddress(std::int64_t addressId)
{
    return request("/api/store/receiveInfo/delete/" + QVServicePath::component(addressId), {}, kQVHTTPMethodPOST);
}

rx::Signal<fnd::Value> QVAccountService::addresses()
{
    return request("/api/store/receiveInfos", {}, kQVHTTPMethodGET).map([](const fnd::Value& data) {
        auto& list = data["receiveInfos"];
        // A reply with no array under "receiveInfos" gives an absent value rather than an error.
        return list.isArray() ? list : fnd::Value();
    });
}

std::string QVAccountService::defaultAddressKey()
{
    auto userId = QVGlobalData::sharedObj()->userId();
    // For example, user id 7 gives "kDefaultAddressKey_7"; with no user id, every such state
    // shares the "(null)" key.
    return std::string("kDefaultAddressKey_") + (userId ? std::to_string(*userId) : std::string("(null)"));
}

rx::Signal<fnd::Value> QVAccountService::saveDefaultAddressId(std::int64_t addressId)
{
    return rx::Signal<fnd::Value>::create([addressId](rx::Subscriber<fnd::Value> subscriber) -> std::shared_ptr<rx::Disposable> {
        auto& defaults = fnd::UserDefaults::standardUserDefaults();
        // The key is worked out at subscription time, so the id is stored for whichever user is
        // current then.
        defaults.setObject(fnd::Value(addressId), defaultAddressKey());
        defaults.synchronize();
        subscriber.sendNext(fnd::Value());
        subscriber.sendCompleted();
        return nullptr;
    });
}

std::int64_t QVAccountService::defaultAddressId()
{
    // 0 stands for no default address, since that is what a missing key reads as.
    return fnd::UserDefaults::standardUserDefaults().integerForKey(defaultAddressKey());
}

rx::Signal<fnd::Value> QVAccountService::approveStatus()
{
    return request("/api/store/approveStatus", {}, kQVHTTPMethodGET);
}

rx::Signal<fnd::Value> QVAccountService::updateShopInfo(const fnd::Value& form, fnd::Bytes imageData)
{
    // This single file part goes out with the form fields; repeated subscribers share one upload
    // through rac_uploadQVFormData.
    auto image = QVFormDatum::create(std::move(imageData), "file", "shopImage.jpg", "multipart/form-data");
    return QVHTTPSessionManager::defaultManager()->rac_uploadQVFormData({ image }, "/api/store/upload", form);
}

rx::Signal<fnd::Value> QVAccountService::supplierList()
{
    return request("/api/store/agents", {}, kQVHTTPMethodGET);
}
