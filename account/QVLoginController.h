#pragma once

#include "account/QVLoginViewModel.h"
#include "core/QVBaseViewController.h"

#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

#include <memory>

// The login screen: the user name (pre-filled from "kLastUserNameKey" on every appearance),
// the password, the login button (enabled while both are filled in), a find-password button and
// a register button. A login shows the progress HUD "登录中"; a failure shows its description as
// a failure toast, a success makes the four-tab shell the root.
class QVLoginController : public QVBaseViewController, public ui::TextFieldDelegate {
    CM_PROPERTIES(QVLoginController, QVBaseViewController);

public:
    static constexpr const char* HUDLabel = "登录中";

    static std::shared_ptr<QVLoginController> create();
    ~QVLoginController() override;

    std::shared_ptr<QVLoginViewModel> viewModel() const { return std::dynamic_pointer_cast<QVLoginViewModel>(QVBaseViewController::viewModel()); }

    // Outlets, connected by the storyboard scene.
    std::shared_ptr<ui::TextField> accountTF() const { return m_accountTF.lock(); }
    std::shared_ptr<ui::TextField> passwdTF() const { return m_passwdTF.lock(); }
    std::shared_ptr<ui::Button> loginBtn() const { return m_loginBtn.lock(); }
    std::shared_ptr<ui::Button> smsBtn() const { return m_smsBtn.lock(); }
    std::shared_ptr<ui::Button> registerBtn() const { return m_registerBtn.lock(); }
    void setAccountTF(const std::shared_ptr<ui::TextField>& v) { m_accountTF = v; }
    void setPasswdTF(const std::shared_ptr<ui::TextField>& v) { m_passwdTF = v; }
    void setLoginBtn(const std::shared_ptr<ui::Button>& v) { m_loginBtn = v; }
    void setSmsBtn(const std::shared_ptr<ui::Button>& v) { m_smsBtn = v; }
    void setRegisterBtn(const std::shared_ptr<ui::Button>& v) { m_registerBtn = v; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void bindUI();
    void bindViewModel() override;

    // The find-password button: the mobile-number screen in find-password mode, presented.
    void onFindPasswdAction();
    // A tap on the background closes the keyboard.
    void onBackgroundTap();

    // The user-name field's clear button forgets "kLastUserNameKey"; clearing is always allowed.
    bool shouldClear(ui::TextField&) override;
    // Return: from the user name to the password; from the password, the login.
    bool shouldReturn(ui::TextField&) override;

protected:
    QVLoginController() { setTitle("登录"); }

private:
    std::weak_ptr<ui::TextField> m_accountTF;
    std::weak_ptr<ui::TextField> m_passwdTF;
    std::weak_ptr<ui::Button> m_loginBtn;
    std::weak_ptr<ui::Button> m_smsBtn;
    std::weak_ptr<ui::Button> m_registerBtn;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
