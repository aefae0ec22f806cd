/*
 * Creates the settings model with its approval model, builds the logout command on first use, and
 * copies a script's store name into the approval model.
 */
#include "account/QVUserSettingViewModel.h"

#include "net/QVAccountService.h"

CM_DEFINE_CLASS(QVUserSettingViewModel)

std::shared_ptr<QVUserSettingViewModel> QVUserSettingViewModel::create()
{
    auto model = std::shared_ptr<QVUserSettingViewModel>(new QVUserSettingViewModel);
    model->m_shopCheckingViewModel = QVShopCheckingViewModel::create();
    return model;
}

std::shared_ptr<QVUserSettingViewModel::QuitCommand> QVUserSettingViewModel::quit()
{
    if (!m_quit) {
        m_quit = QuitCommand::create([](const fnd::Value&) {
            // defer runs the logout only when an execution subscribes, once per execution, and not
            // when the command is built.
            return rx::Signal<fnd::Value>::defer([] {
                QVAccountService::logout();
                return rx::Signal<fnd::Value>::empty();
            });
        });
    }
    return m_quit;
}

bool QVUserSettingViewModel::applyShopInfoChange(const fnd::Notification& notification)
{
    const fnd::Value& title = notification.userInfo["shopTitle"];
    // A missing approval model also rejects the notice, so a false result always means the name is
    // unchanged.
    if (!title.isString() || !m_shopCheckingViewModel)
        return false;
    m_shopCheckingViewModel->setShopName(title.stringValue());
    return true;
}
