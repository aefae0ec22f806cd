#pragma once

#include "core/QVBaseViewModel.h"

#include "platform/rx/Command.h"
#include "platform/rx/Property.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The signed-in user and store as the API server describes them. One instance lives for the
// whole process (the view-model registry's `user`). fetchUserInfo loads "/api/auth/userInfo";
// each success copies the reply's "user" into the fields (storeId last), makes the store id the
// session's user id, marks the session initialised, labels crash reports with the user and logs
// the login event. A failed or timed-out fetch changes nothing. Main thread only.
class QVUserViewModel : public QVBaseViewModel {
public:
    CM_PROPERTIES(QVUserViewModel, QVBaseViewModel,
        (std::int64_t, operId, setOperId),
        (accessor, std::int64_t, storeId, setStoreId),
        (std::int32_t, initStatus, setInitStatus),
        (std::int32_t, regionId, setRegionId),
        (bool, isInfoComplete, setIsInfoComplete),
        (bool, isEmailBind, setIsEmailBind),
        (bool, isFirstLogin, setIsFirstLogin),
        (bool, isMobileBind, setIsMobileBind),
        (std::optional<std::string>, mobile, setMobile),
        (std::optional<std::string>, name, setName),
        (std::optional<std::string>, status, setStatus),
        (std::optional<std::string>, approveStatus, setApproveStatus));

    using FetchCommand = rx::Command<fnd::Value, fnd::Value>;

    static std::shared_ptr<QVUserViewModel> create() { return std::shared_ptr<QVUserViewModel>(new QVUserViewModel); }

    // Made on first use. Input ignored; one execution at a time. Values: the reply's "data"
    // object, unchanged. Errors: the HTTP layer's, or rx::timeoutError() when the request
    // (re-login and repeat included) has not completed 15 seconds after the execution began.
    std::shared_ptr<FetchCommand> fetchUserInfo();
    void setFetchUserInfo(std::shared_ptr<FetchCommand> command) { m_fetchUserInfo = std::move(command); }

    // Observers hear every assignment, equal or not (the registry's key path "user.storeId").
    std::int64_t storeId() const { return m_storeId.get(); }
    void setStoreId(std::int64_t value) { m_storeId.set(value); }
    rx::Signal<std::int64_t> storeIdSignal() const { return m_storeId.signal(); }

    // The user of the view-model registry, which installs it when it is made; nil before that.
    // Account models that update the signed-in user's fields reach it here.
    static std::shared_ptr<QVUserViewModel> registryUser();
    static void setRegistryUser(const std::shared_ptr<QVUserViewModel>& user);

    // How long a fetch may take, in seconds.
    static constexpr dispatch::TimeInterval FetchTimeout = 15;
    // The address of this build's source tree that crash reports carry as "Git Rev".
    static std::string gitRevURL(const std::string& revision);

protected:
    QVUserViewModel() = default;

private:
    // Applies one successful reply (the "data" object).
    void copyIn(const fnd::Value& data);

    std::shared_ptr<FetchCommand> m_fetchUserInfo;
    rx::Property<std::int64_t> m_storeId { 0 };
};
