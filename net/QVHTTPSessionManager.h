#pragma once

#include "net/QVFormDatum.h"
#include "platform/net/Cookie.h"
#include "platform/net/SessionManager.h"
#include "platform/rx/Signal.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Errors of the store API: -10000 not signed in (HTTP 401) or re-login refused, -10001 an
// unsupported HTTP method, -10002 no stored credentials, -10004 version too low (inside the
// version notification only), any other code with the server's text.
inline constexpr const char* kQVServerDomain = "kQVServerDomain";
// Posted with no object and user info {"error": ...}: a refused silent re-login, and HTTP 455.
inline constexpr const char* kAuthorizedFailedNotification = "kAuthorizedFailedNotification";
inline constexpr const char* kVersionFailedNotifiation = "kVersionFailedNotifiation";

// The one client of the store API server. Each request is a cold Signal: the reply's "data"
// object when its "code" is 200, else an error in kQVServerDomain; HTTP 401 becomes -10000 (which
// the rac_ variants answer with one silent re-login and one retry); HTTP 455 posts
// kVersionFailedNotifiation and completes empty; other failures get readable descriptions
// (QVLocalizedHTTPError). Disposing of a subscription cancels its request. Main thread only.
class QVHTTPSessionManager : public std::enable_shared_from_this<QVHTTPSessionManager> {
public:
    // Bound to QVGlobalData's API base URL for the life of the process; never destroyed.
    static std::shared_ptr<QVHTTPSessionManager> defaultManager();
    // The next defaultManager() is made anew from the current settings (tests).
    static void resetForTesting();

    // Fixed headers, JSON requests and replies, a 20-second timeout, the shared cookie storage.
    // An absent configuration means the default one.
    static std::shared_ptr<QVHTTPSessionManager> initWithBaseURL(std::string baseURL,
        std::optional<net::SessionConfiguration> sessionConfiguration = std::nullopt);

    const std::string& baseURL() const { return m_session->baseURL(); }
    const std::shared_ptr<net::SessionManager>& session() const { return m_session; }

    // One request per subscription. GET and DELETE parameters go in the query string, POST and
    // PUT parameters as a JSON body; any other method fails at once with -10001. The path is
    // escaped as a URL string ("/", "?", "&" and "=" stay): callers escape user or server text
    // that becomes one path component themselves.
    rx::Signal<fnd::Value> requestOfApi(std::string path, fnd::Value parameters, std::string method);
    // One multipart POST per subscription: one text part per parameter, then one file part per datum.
    rx::Signal<fnd::Value> uploadQVFormData(std::vector<std::shared_ptr<QVFormDatum>> data, std::string api,
        fnd::Value parameters);

    // The same with one silent re-login and one retry on -10000; the upload runs once, on the
    // first subscription, and every subscriber receives its outcome.
    rx::Signal<fnd::Value> rac_requestOfApi(std::string path, fnd::Value parameters, std::string method);
    rx::Signal<fnd::Value> rac_uploadQVFormData(std::vector<std::shared_ptr<QVFormDatum>> data, std::string api,
        fnd::Value parameters);

    // Signs in with the stored user name and password ("api/auth/token"); -10002 without them.
    // On acceptance the cookies and the password are saved. authorize() also clears the stored
    // user and posts kAuthorizedFailedNotification when the server refuses; login() does not.
    // Disposing of the subscription does not cancel the login.
    rx::Signal<fnd::Value> authorize();
    rx::Signal<fnd::Value> login();

    // The callbacks a request hands to the HTTP client for this subscriber.
    net::DataTask::Success successHandle(const rx::Subscriber<fnd::Value>&) const;
    net::DataTask::Failure errorHandle(const rx::Subscriber<fnd::Value>&) const;

    // Cookies of the shared cookie storage, archived in the keychain's owner-only store (never
    // in user defaults or logs).
    static void saveHTTPCookie();
    static void clearHTTPCookie();
    static void loadHTTPCookie();
    // The archived cookies; absent when nothing (readable) is archived.
    static std::optional<std::vector<net::Cookie>> cachedCookiesArray();

private:
    explicit QVHTTPSessionManager(std::shared_ptr<net::SessionManager>);
    rx::Signal<fnd::Value> loginRequest(bool clearOnRefusal);
    rx::Signal<fnd::Value> retryingOnceAfterLogin(std::function<rx::Signal<fnd::Value>()> attempt);

    std::shared_ptr<net::SessionManager> m_session;
};
