#pragma once

#include "core/QVBaseViewModel.h"

#include "platform/dispatch/Clock.h"
#include "platform/rx/Command.h"
#include "platform/rx/Property.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The form model of the SMS-code flows (type 0 sign-up, 1 find password, 2 set password) and of
// supplier binding by invite code. One instance travels through the screens of a flow.
//
// The password, its confirmation and the SMS code are kept out of the declared properties, so no
// dictionary, description or log made from the model carries them.
//
// SMS codes: the time of the last successful code request is kept for the process per request
// kind (sign-up or password), area code and number. Within SMSCodeHold seconds of it a code
// request sends nothing and succeeds with one absent value; smsCodeSecondsLeft() tells the code
// screen where its countdown resumes. Main thread only.
class QVRegisterViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVRegisterViewModel, QVBaseViewModel,
        (accessor, std::optional<std::string>, inviteCode, setInviteCode),
        (accessor, std::optional<std::string>, areaCode, setAreaCode),
        (accessor, std::optional<std::string>, countryDesc, setCountryDesc),
        (accessor, std::optional<std::string>, mobile, setMobile),
        (std::int32_t, type, setType));

    static constexpr std::int32_t TypeRegister = 0;
    static constexpr std::int32_t TypeFindPasswd = 1;
    static constexpr std::int32_t TypeSetPasswd = 2;
    // How long a successful code request holds further requests for the same number, in seconds.
    static constexpr dispatch::TimeInterval SMSCodeHold = 60;

    using FormCommand = rx::Command<fnd::Value, fnd::Value>;

    // areaCode "86", countryDesc "中国大陆", type 0; the Signal and the Commands are made here.
    static std::shared_ptr<QVRegisterViewModel> create();

    // YES while captcha, password and confirmPasswd are filled in and the password has at least
    // six UTF-16 units; starts with the current state, sends only changes.
    rx::Signal<bool> validRegisterSignal() const { return m_validRegisterSignal; }
    // Enabled while inviteCode is not empty. POST "/api/store/invited/<code>".
    std::shared_ptr<FormCommand> validInviteCodeCommand() const { return m_validInviteCodeCommand; }
    // Enabled while mobile is not empty. Requests a code for mobile and areaCode: sign-up from
    // "/api/register/sms", the other types from "/api/auth/pwdsms" (held as described above).
    std::shared_ptr<FormCommand> validSMSCodeCommand() const { return m_validSMSCodeCommand; }
    // The same request, always enabled (the resend).
    std::shared_ptr<FormCommand> refreshSMSCodeCommand() const { return m_refreshSMSCodeCommand; }
    // Enabled by validRegisterSignal. Fails with kQVLocalDomain 0 "密码不一致, 请重新确认" when
    // the two passwords differ, then "密码必须是6-15位数字或字母组合" when the password is not 6 to
    // 15 ASCII letters or digits; else submits mobile, password and captcha: sign-up (then the
    // completion), find password (the new password is kept only for the stored user name equal
    // to mobile), set password (without "mobile"). Values: the reply's "data" object.
    std::shared_ptr<FormCommand> setPasswordCommand() const { return m_setPasswordCommand; }

    std::optional<std::string> inviteCode() const { return m_inviteCode.get(); }
    void setInviteCode(std::optional<std::string> value) { m_inviteCode.set(std::move(value)); }
    std::optional<std::string> mobile() const { return m_mobile.get(); }
    void setMobile(std::optional<std::string> value) { m_mobile.set(std::move(value)); }
    // Observable: the mobile-number screen shows both in its country row.
    std::optional<std::string> areaCode() const { return m_areaCode.get(); }
    void setAreaCode(std::optional<std::string> value) { m_areaCode.set(std::move(value)); }
    std::optional<std::string> countryDesc() const { return m_countryDesc.get(); }
    void setCountryDesc(std::optional<std::string> value) { m_countryDesc.set(std::move(value)); }
    rx::Signal<std::optional<std::string>> areaCodeSignal() const { return m_areaCode.signal(); }
    rx::Signal<std::optional<std::string>> countryDescSignal() const { return m_countryDesc.signal(); }
    rx::Signal<std::optional<std::string>> mobileSignal() const { return m_mobile.signal(); }

    std::optional<std::string> password() const { return m_password.get(); }
    void setPassword(std::optional<std::string> value) { m_password.set(std::move(value)); }
    std::optional<std::string> confirmPasswd() const { return m_confirmPasswd.get(); }
    void setConfirmPasswd(std::optional<std::string> value) { m_confirmPasswd.set(std::move(value)); }
    std::optional<std::string> captcha() const { return m_captcha.get(); }
    void setCaptcha(std::optional<std::string> value) { m_captcha.set(std::move(value)); }

    // Whole seconds (rounded up) until a code may be requested again for the current type, area
    // code and mobile; 0 when a request would go out.
    int smsCodeSecondsLeft() const;
    // Forgets every kept request time (tests).
    static void resetSMSCodeHoldForTesting();

protected:
    QVRegisterViewModel() = default;

private:
    void makeCommands();
    rx::Signal<fnd::Value> requestSMSCode();
    rx::Signal<fnd::Value> submit();
    static void completeSignUp(const fnd::Value& data);

    rx::Property<std::optional<std::string>> m_inviteCode;
    rx::Property<std::optional<std::string>> m_areaCode;
    rx::Property<std::optional<std::string>> m_countryDesc;
    rx::Property<std::optional<std::string>> m_mobile;
    rx::Property<std::optional<std::string>> m_password;
    rx::Property<std::optional<std::string>> m_confirmPasswd;
    rx::Property<std::optional<std::string>> m_captcha;
    rx::Signal<bool> m_validRegisterSignal;
    std::shared_ptr<FormCommand> m_validInviteCodeCommand;
    std::shared_ptr<FormCommand> m_validSMSCodeCommand;
    std::shared_ptr<FormCommand> m_refreshSMSCodeCommand;
    std::shared_ptr<FormCommand> m_setPasswordCommand;
};
