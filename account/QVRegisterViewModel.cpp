/*
 * Builds the form model's commands and implements the SMS-code hold and the form submission.
 * create sets the defaults and then calls makeCommands, which needs shared_from_this and so can
 * only run once a shared_ptr owns the model. Each command closure holds a weak reference and
 * yields an empty signal once the model is gone. requestSMSCode consults one process-wide map of
 * request times and writes to it only when the service sends a value. submit validates the
 * passwords locally, then picks a service call by type; a successful sign-up also fills the
 * registry user and the global data.
 */
#include "account/QVRegisterViewModel.h"

#include "account/QVUserViewModel.h"
#include "core/QVGlobalData.h"
#include "net/QVAccountService.h"
#include "net/QVSearchService.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/StringUtils.h"
#include "platform/kit/Analytics.h"
#include "ui/QVCheckUtils.h"

#include <cmath>
#include <map>
#include <tuple>

CM_DEFINE_CLASS(QVRegisterViewModel)

namespace {

// Absent text counts as 0, so the validity checks treat an absent value and "" alike.
std::size_t length(const std::optional<std::string>& text) { return text ? fnd::utf16Length(*text) : 0; }

// Numbers are kept as their string form; any other kind of value becomes nullopt.
std::optional<std::string> optionalText(const fnd::Value& value)
{
    if (value.isString() || value.isNumber())
        return value.stringValue();
    return std::nullopt;
}

// (sign-up kind, area code, mobile) -> clock time of the last successful code request.
using HoldKey = std::tuple<bool, std::string, std::string>;
// A function-local static, so it lives for the process and every model instance sees the same hold
// for the same number.
std::map<HoldKey, dispatch::TimeInterval>& lastCodeRequests()
{
    static std::map<HoldKey, dispatch::TimeInterval> requests;
    return requests;
}

// Only sign-up is told apart: types 1 and 2 both map to false and so share a hold. An absent area
// code or mobile becomes "", so all absent numbers share one key.
HoldKey holdKey(std::int32_t type, const std::optional<std::string>& areaCode, const std::optional<std::string>& mobile)
{
    return { type == QVRegisterViewModel::TypeRegister, areaCode.value_or(""), mobile.value_or("") };
}

rx::Signal<fnd::Value> localError(const char* message)
{
    return rx::Signal<fnd::Value>::error(fnd::Error::make(kQVLocalDomain, 0, std::string(message)));
}

}

std::shared_ptr<QVRegisterViewModel> QVRegisterViewModel::create()
{
    // The constructor is protected, so make_shared cannot reach it; makeCommands must follow
    // construction because it calls shared_from_this.
    auto model = std::shared_ptr<QVRegisterViewModel>(new QVRegisterViewModel);
    model->setAreaCode(std::string("86"));
    model->setCountryDesc(std::string("中国大陆"));
    model->makeCommands();
    return model;
}

void QVRegisterViewModel::makeCommands()
{
    // Example: captcha "1234", password "abcdef" (six units) and confirmation "x" give true; a
    // password of "abcde" gives false. distinctUntilChanged keeps the done button from being
    // re-enabled by keystrokes that do not flip the result.
    m_validRegisterSignal = rx::combineLatest(m_captcha.signal(), m_password.signal(), m_confirmPasswd.signal())
                                .map([](const std::tuple<std::optional<std::string>, std::optional<std::string>, std::optional<std::string>>& form) {
                                    auto& [captcha, password, confirm] = form;
                                    return length(captcha) > 0 && length(password) > 5 && length(confirm) > 0;
                                })
                                .distinctUntilChanged();

    // A weak capture keeps the commands, which the model owns, from holding the model alive.
    std::weak_ptr<QVRegisterViewModel> weak = std::static_pointer_cast<QVRegisterViewModel>(shared_from_this());
    auto notEmpty = [](const std::optional<std::string>& text) { return length(text) > 0; };

    m_validInviteCodeCommand = FormCommand::create(m_inviteCode.signal().map(notEmpty), [weak](const fnd::Value&) {
        auto self = weak.lock();
        return self ? QVAccountService::validInvitCodeSignal(self->inviteCode().value_or("")) : rx::Signal<fnd::Value>::empty();
    });
    auto codeRequest = [weak](const fnd::Value&) {
        auto self = weak.lock();
        return self ? self->requestSMSCode() : rx::Signal<fnd::Value>::empty();
    };
    m_validSMSCodeCommand = FormCommand::create(m_mobile.signal().map(notEmpty), codeRequest);
    // Shares the closure of validSMSCodeCommand, so a resend goes through the same hold; it simply
    // has no enabling signal.
    m_refreshSMSCodeCommand = FormCommand::create(codeRequest);
    m_setPasswordCommand = FormCommand::create(m_validRegisterSignal, [weak](const fnd::Value&) {
        auto self = weak.lock();
        return self ? self->submit() : rx::Signal<fnd::Value>::empty();
    });
}

int QVRegisterViewModel::smsCodeSecondsLeft() const
{
    auto& requests = lastCodeRequests();
    auto found = requests.find(holdKey(type(), areaCode(), mobile()));
    if (found == requests.end())
        return 0;
    // Example: a request recorded at 100 s with the clock now at 130.4 s leaves 29.6, which rounds
    // up to 30; at 160 s or later the result is 0. Entries are only removed by
    // resetSMSCodeHoldForTesting.
    double left = SMSCodeHold - (dispatch::Clock::current()->now() - found->second);
    return left > 0 ? static_cast<int>(std::ceil(left)) : 0;
}

void QVRegisterViewModel::resetSMSCodeHoldForTesting()
{
    lastCodeRequests().clear();
}

rx::Signal<fnd::Value> QVRegisterViewModel::requestSMSCode()
{
    // A code sent less than a minute ago is still on its way to this number: ask for no other.
    if (smsCodeSecondsLeft() > 0)
        return rx::Signal<fnd::Value>::just(fnd::Value());

    // The key is taken before the call so the time is recorded for the number that was asked for,
    // even if mobile changes before the reply.
    auto key = holdKey(type(), areaCode(), mobile());
    auto mobileText = mobile().value_or("");
    auto area = areaCode().value_or("");
    auto sent = type() == TypeRegister ? QVAccountService::validSMSCodeSignal(mobileText, area)
                                       : QVAccountService::findPasswdSMSCodeSignal(mobileText, area);
    // The time is set when the reply sends a value, not when the request goes out; a failed
    // request records nothing, so a retry goes out at once.
    return sent.doNext([key](const fnd::Value&) { lastCodeRequests()[key] = dispatch::Clock::current()->now(); });
}

rx::Signal<fnd::Value> QVRegisterViewModel::submit()
{
    // Compares the optionals: two absent passwords count as equal and are left to checkPassword.
    if (password() != confirmPasswd())
        return localError("密码不一致, 请重新确认");
    if (!QVCheckUtils::checkPassword(password()))
        return localError("密码必须是6-15位数字或字母组合");

    auto form = fnd::Value::dictionary();
    // Absent fields are sent as a null value rather than left out.
    form.set("mobile", mobile() ? fnd::Value(*mobile()) : fnd::Value());
    form.set("password", password() ? fnd::Value(*password()) : fnd::Value());
    form.set("captcha", captcha() ? fnd::Value(*captcha()) : fnd::Value());

    switch (type()) {
    case TypeRegister:
        // completeSignUp runs for each value before the command's subscribers see it.
        return QVAccountService::registerSignal(form).doNext([](const fnd::Value& data) { completeSignUp(data); });
    case TypeFindPasswd: {
        // The new password belongs to this number: keep it only when it is the stored account.
        auto mobileText = mobile();
        auto newPassword = password();
        return QVAccountService::resetPassword(form, false).doNext([mobileText, newPassword](const fnd::Value&) {
            auto global = QVGlobalData::sharedObj();
            // mobileText is captured at submit time, so a later edit of mobile cannot change which
            // account gets the password.
            if (mobileText && global->userName() == mobileText)
                global->updatePassword(newPassword);
        });
    }
    // Covers type 2 and any other type value.
    default:
        form.remove("mobile");
        return QVAccountService::resetPassword(form);
    }
}

void QVRegisterViewModel::completeSignUp(const fnd::Value& data)
{
    auto global = QVGlobalData::sharedObj();
    global->updatePassword(global->password());

    const fnd::Value& fields = data["user"];
    // When registryUser is absent only the global data and the analytics event are updated.
    if (auto user = QVUserViewModel::registryUser()) {
        user->setInitStatus(fields["initStatus"].intValue());
        user->setIsEmailBind(fields["isEmailBind"].boolValue());
        user->setIsFirstLogin(fields["isFirstLogin"].boolValue());
        user->setIsMobileBind(fields["isMobileBind"].boolValue());
        user->setIsInfoComplete(fields["isInfoComplete"].boolValue());
        user->setMobile(optionalText(fields["mobile"]));
        user->setName(optionalText(fields["loginName"]));
        user->setOperId(fields["operId"].integerValue());
        user->setStatus(optionalText(fields["status"]));
        user->setStoreId(fields["storeId"].integerValue());
    }
    // The global user id comes from storeId, not from operId.
    global->setUserId(fields["storeId"].asInteger());
    global->registerPushInfo(fields["loginName"].asString());
    kit::Analytics::sharedInstance().logSignUp("APP", true);
}
