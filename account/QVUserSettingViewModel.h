#pragma once

#include "account/QVShopCheckingViewModel.h"
#include "core/QVBaseViewModel.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/rx/Command.h"

#include <memory>
#include <string>
#include <vector>

// Posted by the store-name script component with the new name under "shopTitle".
inline constexpr const char* kReactNativeShopInfoChange = "reactNativeShopInfoChange";

// The settings page: its row titles, the store's approval model and the logout. Main thread only.
class QVUserSettingViewModel : public QVBaseViewModel {
public:
    using Sections = std::vector<std::vector<std::string>>;
    using QuitCommand = rx::Command<fnd::Value, fnd::Value>;

    CM_PROPERTIES(QVUserSettingViewModel, QVBaseViewModel,
        (readonly, std::shared_ptr<QVShopCheckingViewModel>, shopCheckingViewModel));

    // Makes the approval model, whose state query starts at once.
    static std::shared_ptr<QVUserSettingViewModel> create();

    // Section 0 "商店名称", "设置密码", "收货地址"; section 1 "商店审核".
    const Sections& settingData() const { return m_settingData; }
    const std::shared_ptr<QVShopCheckingViewModel>& shopCheckingViewModel() const { return m_shopCheckingViewModel; }
    // Made on first use. Input ignored. Signs out (QVAccountService::logout) and completes at
    // once without a value.
    std::shared_ptr<QuitCommand> quit();

    // A "reactNativeShopInfoChange" notice comes from a script: its "shopTitle" becomes the
    // approval model's shopName only when it is a text; anything else leaves the name alone.
    // YES when the name was taken.
    bool applyShopInfoChange(const fnd::Notification& notification);

protected:
    QVUserSettingViewModel() = default;

private:
    Sections m_settingData { { "商店名称", "设置密码", "收货地址" }, { "商店审核" } };
    std::shared_ptr<QVShopCheckingViewModel> m_shopCheckingViewModel;
    std::shared_ptr<QuitCommand> m_quit;
};
