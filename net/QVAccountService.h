#pragma once

#include "net/QVBaseService.h"

#include <cstdint>
#include <optional>
#include <string>

// The account, the store, its delivery addresses and suppliers.
class QVAccountService : public QVBaseService {
public:
    // Stores the user name (user defaults) and the password (memory) at once, then signs in
    // ("api/auth/token", without the silent re-login). Before the reply reaches the subscriber
    // the store id of its "user" becomes QVGlobalData's user id and pushes are registered. A
    // refusal (-10000 with the server's text) leaves the user name and password in place.
    static rx::Signal<fnd::Value> loginWithUsername(std::string userName, std::string password);
    // QVGlobalData::updatePassword.
    static void updateAccountPassword(std::optional<std::string> password);
    // Sends POST "api/auth/logout" and, without waiting for it, clears the cookies and the
    // signed-in user. The reply and any failure are ignored; the reply's cookies too.
    static void logout();

    // POST "/api/store/invited/<code>": binds a supplier.
    static rx::Signal<fnd::Value> validInvitCodeSignal(const std::string& code);
    // POST "/api/register/sms" and "/api/auth/pwdsms" with {"mobile", "areaCode"}.
    static rx::Signal<fnd::Value> validSMSCodeSignal(std::string mobile, std::string areaCode);
    static rx::Signal<fnd::Value> findPasswdSMSCodeSignal(std::string mobile, std::string areaCode);
    // POST "/api/register" with the form and "isWeb": true; the form's "mobile" becomes the user
    // name and its "password" the password in memory before the request.
    static rx::Signal<fnd::Value> registerSignal(const fnd::Value& form);
    // POST "/api/auth/password" with the form and "isWeb": true; on success the form's
    // "password" is saved for the current user name.
    static rx::Signal<fnd::Value> resetPassword(const fnd::Value& form);
    // The same request; the password is saved only when keepPassword is set.
    static rx::Signal<fnd::Value> resetPassword(const fnd::Value& form, bool keepPassword);

    // GET "/api/auth/userInfo".
    static rx::Signal<fnd::Value> loginInfoSignal();
    // POST and GET "/api/store/info".
    static rx::Signal<fnd::Value> updateShopInfoSignal(const fnd::Value& form);
    static rx::Signal<fnd::Value> shopInfo();
    // POST "/api/store/receiveInfo": adds or edits an address.
    static rx::Signal<fnd::Value> addAddress(const fnd::Value& form);
    // POST "/api/store/receiveInfo/delete/<id>".
    static rx::Signal<fnd::Value> delAddress(std::int64_t addressId);
    // GET "/api/store/receiveInfos"; sends the reply's "receiveInfos" list (absent when the
    // reply has no list there).
    static rx::Signal<fnd::Value> addresses();
    // Each subscription stores the id under "kDefaultAddressKey_<user id>" in user defaults,
    // then sends absent and completes.
    static rx::Signal<fnd::Value> saveDefaultAddressId(std::int64_t addressId);
    // The id stored for the current user id; 0 when none.
    static std::int64_t defaultAddressId();
    // "kDefaultAddressKey_<user id>" ("(null)" in place of a missing user id).
    static std::string defaultAddressKey();

    // GET "/api/store/approveStatus".
    static rx::Signal<fnd::Value> approveStatus();
    // Multipart POST "/api/store/upload": the form as fields, then the image as the file part
    // "file" named "shopImage.jpg" (content type "multipart/form-data"). Sent once, on the first
    // subscription; every subscriber receives its outcome.
    static rx::Signal<fnd::Value> updateShopInfo(const fnd::Value& form, fnd::Bytes imageData);
    // GET "/api/store/agents".
    static rx::Signal<fnd::Value> supplierList();

    QVAccountService() = delete;
};
