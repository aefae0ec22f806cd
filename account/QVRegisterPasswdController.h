#pragma once

#include "account/QVRegisterViewModel.h"
#include "core/QVBaseViewController.h"

#include "platform/rx/CompositeDisposable.h"
#include "platform/rx/SerialDisposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

#include <cstdint>
#include <memory>

// The second step of every SMS-code flow: the code sent to the number, the new password twice
// (secure entry) and the submit button, with the resend countdown ("59秒后重发" ... then the
// resend button). A success alert ends each flow: sign-up opens the shell, find password goes
// back to the login screen showing the number, set password pops back to settings.
class QVRegisterPasswdController : public QVBaseViewController, public ui::TextFieldDelegate {
    CM_PROPERTIES(QVRegisterPasswdController, QVBaseViewController, (std::int32_t, countdown, setCountdown));

public:
    // Seconds between two code requests.
    static constexpr std::int32_t CountdownSeconds = 60;

    static std::shared_ptr<QVRegisterPasswdController> create();
    ~QVRegisterPasswdController() override;

    std::shared_ptr<QVRegisterViewModel> viewModel() const { return std::dynamic_pointer_cast<QVRegisterViewModel>(QVBaseViewController::viewModel()); }

    // Outlets, connected by the storyboard scene.
    std::shared_ptr<ui::Label> tipsLab() const { return m_tipsLab.lock(); }
    std::shared_ptr<ui::TextField> verifyCodeTF() const { return m_verifyCodeTF.lock(); }
    std::shared_ptr<ui::Label> verifyCodeCountdownLab() const { return m_verifyCodeCountdownLab.lock(); }
    std::shared_ptr<ui::Button> refreshBtn() const { return m_refreshBtn.lock(); }
    std::shared_ptr<ui::TextField> passwdTF() const { return m_passwdTF.lock(); }
    std::shared_ptr<ui::TextField> verifyPasswdTF() const { return m_verifyPasswdTF.lock(); }
    std::shared_ptr<ui::Button> doneBtn() const { return m_doneBtn.lock(); }
    void setTipsLab(const std::shared_ptr<ui::Label>& v) { m_tipsLab = v; }
    void setVerifyCodeTF(const std::shared_ptr<ui::TextField>& v) { m_verifyCodeTF = v; }
    void setVerifyCodeCountdownLab(const std::shared_ptr<ui::Label>& v) { m_verifyCodeCountdownLab = v; }
    void setRefreshBtn(const std::shared_ptr<ui::Button>& v) { m_refreshBtn = v; }
    void setPasswdTF(const std::shared_ptr<ui::TextField>& v) { m_passwdTF = v; }
    void setVerifyPasswdTF(const std::shared_ptr<ui::TextField>& v) { m_verifyPasswdTF = v; }
    void setDoneBtn(const std::shared_ptr<ui::Button>& v) { m_doneBtn = v; }

    void viewDidLoad() override;
    void bindViewModel() override;

    // Counts down from `from` seconds (CountdownSeconds by default) on the main-thread scheduler:
    // a tick at once and one every second; the resend button shows when nothing is left. A code
    // requested for this number less than a minute ago resumes its countdown where it stands.
    void startCountdown();
    void startCountdown(std::int32_t from);

    // Return: the code field closes the keyboard, the password moves to the confirmation, the
    // confirmation closes the keyboard and submits.
    bool shouldReturn(ui::TextField&) override;

protected:
    QVRegisterPasswdController() = default;

private:
    void showAlert(const std::string& title, const std::string& message);
    void showSuccess();
    void hideHUD();
    bool countdownTick();

    std::weak_ptr<ui::Label> m_tipsLab;
    std::weak_ptr<ui::TextField> m_verifyCodeTF;
    std::weak_ptr<ui::Label> m_verifyCodeCountdownLab;
    std::weak_ptr<ui::Button> m_refreshBtn;
    std::weak_ptr<ui::TextField> m_passwdTF;
    std::weak_ptr<ui::TextField> m_verifyPasswdTF;
    std::weak_ptr<ui::Button> m_doneBtn;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
