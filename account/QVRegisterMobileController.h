#pragma once

#include "account/QVRegisterViewModel.h"
#include "core/QVBaseViewController.h"

#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

#include <memory>

// The first step of every SMS-code flow: the country row ("+86 中国大陆", which opens the
// country picker), the mobile number and the next button that requests the code. Sign-up ("手机注册")
// and find password ("找回密码") run in a presented navigation controller and close it with the
// cross; set password ("设置密码") shows the signed-in user's number, greyed and fixed. A screen
// given no model makes a sign-up model.
class QVRegisterMobileController : public QVBaseViewController, public ui::TextFieldDelegate {
    CM_PROPERTIES(QVRegisterMobileController, QVBaseViewController);

public:
    static std::shared_ptr<QVRegisterMobileController> create();
    ~QVRegisterMobileController() override;

    std::shared_ptr<QVRegisterViewModel> viewModel() const { return std::dynamic_pointer_cast<QVRegisterViewModel>(QVBaseViewController::viewModel()); }

    // Outlets, connected by the storyboard scene.
    std::shared_ptr<ui::TapGestureRecognizer> countryViewTaper() const { return m_countryViewTaper.lock(); }
    std::shared_ptr<ui::View> countryView() const { return m_countryView.lock(); }
    std::shared_ptr<ui::Label> countryDescLab() const { return m_countryDescLab.lock(); }
    std::shared_ptr<ui::TextField> mobileTF() const { return m_mobileTF.lock(); }
    std::shared_ptr<ui::Button> nextBtn() const { return m_nextBtn.lock(); }
    void setCountryViewTaper(const std::shared_ptr<ui::TapGestureRecognizer>& v) { m_countryViewTaper = v; }
    void setCountryView(const std::shared_ptr<ui::View>& v) { m_countryView = v; }
    void setCountryDescLab(const std::shared_ptr<ui::Label>& v) { m_countryDescLab = v; }
    void setMobileTF(const std::shared_ptr<ui::TextField>& v) { m_mobileTF = v; }
    void setNextBtn(const std::shared_ptr<ui::Button>& v) { m_nextBtn = v; }

    void viewDidLoad() override;
    void bindViewModel() override;

    // The cross: closes the keyboard and the presented flow.
    void onCancelAction();
    // The country row: presents the country picker, whose choice becomes the model's code and name.
    void onCountryViewTapped();

    // Return requests the code (nothing while the number is empty or a request runs).
    bool shouldReturn(ui::TextField&) override;

protected:
    QVRegisterMobileController() = default;

private:
    void showAlert(const std::string& title);

    std::weak_ptr<ui::TapGestureRecognizer> m_countryViewTaper;
    std::weak_ptr<ui::View> m_countryView;
    std::weak_ptr<ui::Label> m_countryDescLab;
    std::weak_ptr<ui::TextField> m_mobileTF;
    std::weak_ptr<ui::Button> m_nextBtn;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
