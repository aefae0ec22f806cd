/*
 * Keeps the process-wide user slot, builds the user-info command and applies its replies.
 * fetchUserInfo asks the account service, copies each reply into the fields through copyIn, and
 * fails with a timeout on the main-thread scheduler. copyIn then pushes the store id into the
 * global session, tags the crash reporter and logs the login.
 */
#include "account/QVUserViewModel.h"

#include "core/QVGlobalData.h"
#include "net/QVAccountService.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/CrashReporter.h"
#include "platform/rx/Scheduler.h"

CM_DEFINE_CLASS(QVUserViewModel)

namespace {

// Where the maker keeps its source trees.
constexpr const char* SourceHost = "https://git.tarnbrook.com";

// A text entry as the server sent it; absent (or not text) reads as nil.
std::optional<std::string> text(const fnd::Value& value)
{
    if (value.isString() || value.isNumber())
        return value.stringValue();
    return std::nullopt;
}

// The store id becomes the session's user id and a path component of cart requests: only a JSON
// number counts; text or a boolean reads as missing (0), as at login.
std::int64_t storeIdOf(const fnd::Value& value)
{
    // Only a JSON number is accepted: 42 gives 42, while "42" or true gives 0.
    bool isNumber = value.type() == fnd::Value::Type::Integer || value.type() == fnd::Value::Type::Double;
    return isNumber ? value.integerValue() : 0;
}

}

namespace {

std::weak_ptr<QVUserViewModel>& registryUserSlot()
{
    // Weak, so the slot never keeps the user alive; registryUser returns nil once the last owner
    // releases it.
    static std::weak_ptr<QVUserViewModel> user;
    return user;
}

}

std::shared_ptr<QVUserViewModel> QVUserViewModel::registryUser()
{
    return registryUserSlot().lock();
}

void QVUserViewModel::setRegistryUser(const std::shared_ptr<QVUserViewModel>& user)
{
    registryUserSlot() = user;
}

std::string QVUserViewModel::gitRevURL(const std::string& revision)
{
    // Joins the source host, the fixed repository path and the revision, which is appended as
    // given.
    return std::string(SourceHost) + "/mobile/Quintrel/tree/" + revision;
}

std::shared_ptr<QVUserViewModel::FetchCommand> QVUserViewModel::fetchUserInfo()
{
    // Built once and then reused, so the one-execution-at-a-time rule holds across all callers.
    if (m_fetchUserInfo)
        return m_fetchUserInfo;
    // shared_from_this needs the model to be owned by a shared_ptr already, which create ensures.
    std::weak_ptr<QVUserViewModel> weak = std::static_pointer_cast<QVUserViewModel>(shared_from_this());
    m_fetchUserInfo = FetchCommand::create([weak](const fnd::Value&) {
        return QVAccountService::loginInfoSignal()
            .doNext([weak](const fnd::Value& data) {
                if (auto self = weak.lock())
                    self->copyIn(data);
            })
            .timeout(FetchTimeout, rx::Scheduler::mainThreadScheduler());
    });
    return m_fetchUserInfo;
}

void QVUserViewModel::copyIn(const fnd::Value& data)
{
    const fnd::Value& user = data["user"];
    setInitStatus(user["initStatus"].intValue());
    setRegionId(user["regionId"].intValue());
    setApproveStatus(text(user["approveStatus"]));
    setIsEmailBind(user["isEmailBind"].boolValue());
    setIsFirstLogin(user["isFirstLogin"].boolValue());
    setIsMobileBind(user["isMobileBind"].boolValue());
    setIsInfoComplete(user["isInfoComplete"].boolValue());
    setMobile(text(user["mobile"]));
    setName(text(user["name"]));
    setOperId(user["operId"].integerValue());
    setStatus(text(user["status"]));
    setStoreId(storeIdOf(user["storeId"]));

    auto global = QVGlobalData::sharedObj();
    // Read after setStoreId, so a store id that is not a number makes the session's user id 0.
    global->setUserId(storeId());
    global->setIsInitComplete(true);

    auto& reporter = kit::CrashReporter::sharedInstance();
    reporter.setUserName(mobile());
    // A missing store id turns the reporter's identifier into "0".
    reporter.setUserIdentifier(std::to_string(storeId()));
    reporter.setObjectForKey(gitRevURL(global->settingRev()), "Git Rev");
    // The raw JSON values go to the reporter, not the parsed fields, so it sees them exactly as
    // the server sent them.
    reporter.setObjectForKey(user["regionId"], "regionId");
    reporter.setObjectForKey(user["operId"], "operId");
    reporter.setObjectForKey(user["storeId"], "storeId");

    // deviceId joins the device uuid and the store id with one space: for example, uuid "ab" and
    // store 42 give "ab 42".
    kit::Analytics::sharedInstance().logLogin("APP", true,
        fnd::Value::dictionary({ { "regionId", regionId() }, { "deviceId", global->uuid() + " " + std::to_string(storeId()) } }));
}
