#pragma once

#include "account/QVRegisterViewModel.h"
#include "core/QVBaseViewController.h"

#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

#include <memory>

// Binds a supplier by the invite code it gave. Pushed from the supplier list it goes back there
// with the "完成绑定" banner; presented on its own it has its own bar "绑定供应商" whose cross
// signs the user out. Every binding posts kInvitedSuccessNotification.
class QVRegisterCodeController : public QVBaseViewController, public ui::TextFieldDelegate {
    CM_PROPERTIES(QVRegisterCodeController, QVBaseViewController);

public:
    static std::shared_ptr<QVRegisterCodeController> create();
    ~QVRegisterCodeController() override;

    std::shared_ptr<QVRegisterViewModel> viewModel() const { return std::dynamic_pointer_cast<QVRegisterViewModel>(QVBaseViewController::viewModel()); }

    // Outlets, connected by the storyboard scene.
    std::shared_ptr<ui::Constraint> viewTopCons() const { return m_viewTopCons.lock(); }
    std::shared_ptr<ui::TextField> codeTF() const { return m_codeTF.lock(); }
    std::shared_ptr<ui::Button> nextBtn() const { return m_nextBtn.lock(); }
    void setViewTopCons(const std::shared_ptr<ui::Constraint>& v) { m_viewTopCons = v; }
    void setCodeTF(const std::shared_ptr<ui::TextField>& v) { m_codeTF = v; }
    void setNextBtn(const std::shared_ptr<ui::Button>& v) { m_nextBtn = v; }
    // The screen's own bar when it was presented on its own; null otherwise.
    const std::shared_ptr<ui::NavigationBar>& navigationBar() const { return m_navigationBar; }

    void viewDidLoad() override;
    void bindViewModel() override;
    // The cross of the screen's own bar: closes it and signs the user out to the login screen.
    void onCancelAction();

    // Return submits the code (nothing while it is empty or a request runs).
    bool shouldReturn(ui::TextField&) override;

protected:
    QVRegisterCodeController() = default;

private:
    void bound();

    std::weak_ptr<ui::Constraint> m_viewTopCons;
    std::weak_ptr<ui::TextField> m_codeTF;
    std::weak_ptr<ui::Button> m_nextBtn;
    std::shared_ptr<ui::NavigationBar> m_navigationBar;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
