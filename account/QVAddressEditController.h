#pragma once

#include "account/QVAddressManagerViewModel.h"
#include "account/QVAddressViewModel.h"
#include "core/QVBaseViewController.h"

#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/TextField.h"
#include "ui/PlaceHolderTextView.h"

#include <memory>

// The address form: with an address as view model it edits or deletes that address, without one
// it adds a new address. Save is enabled while the contact, the phone and the address each hold
// at least one character. Saving and deleting run the book's Commands behind a progress HUD; a
// success shows its notice and goes back to the list, a failure shows an alert and keeps the form.
// The opener sets the book before the form shows; the form keeps it weakly.
class QVAddressEditController : public QVBaseViewController {
    CM_PROPERTIES(QVAddressEditController, QVBaseViewController);

public:
    static constexpr const char* AddressPlaceholder = "请输入详细地址";

    static std::shared_ptr<QVAddressEditController> create();
    ~QVAddressEditController() override;

    // Null in add mode.
    std::shared_ptr<QVAddressViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVAddressViewModel>(QVBaseViewController::viewModel());
    }
    std::shared_ptr<QVAddressManagerViewModel> addressManagerViewModel() const { return m_addressManagerViewModel.lock(); }
    void setAddressManagerViewModel(const std::shared_ptr<QVAddressManagerViewModel>& v) { m_addressManagerViewModel = v; }

    // Outlets, connected by the storyboard scene.
    std::shared_ptr<ui::TextField> contactsTextField() const { return m_contactsTextField.lock(); }
    void setContactsTextField(const std::shared_ptr<ui::TextField>& v) { m_contactsTextField = v; }
    std::shared_ptr<ui::TextField> telTextField() const { return m_telTextField.lock(); }
    void setTelTextField(const std::shared_ptr<ui::TextField>& v) { m_telTextField = v; }
    std::shared_ptr<PlaceHolderTextView> addressTextView() const { return m_addressTextView.lock(); }
    void setAddressTextView(const std::shared_ptr<PlaceHolderTextView>& v) { m_addressTextView = v; }
    std::shared_ptr<ui::Button> saveBtn() const { return m_saveBtn.lock(); }
    void setSaveBtn(const std::shared_ptr<ui::Button>& v) { m_saveBtn = v; }
    std::shared_ptr<ui::Button> delBtn() const { return m_delBtn.lock(); }
    void setDelBtn(const std::shared_ptr<ui::Button>& v) { m_delBtn = v; }
    // The delete button's height and the spacing above it: both 0 in add mode.
    const std::shared_ptr<ui::Constraint>& deleteBtnHeight() const { return m_deleteBtnHeight; }
    void setDeleteBtnHeight(std::shared_ptr<ui::Constraint> v) { m_deleteBtnHeight = std::move(v); }
    const std::shared_ptr<ui::Constraint>& topHeight() const { return m_topHeight; }
    void setTopHeight(std::shared_ptr<ui::Constraint> v) { m_topHeight = std::move(v); }

    void viewDidLoad() override;
    void bindViewModel() override;

    void onSaveAction();
    // Asks "确定删除地址" first.
    void onDeleteAction();

protected:
    QVAddressEditController() = default;

private:
    void updateSaveEnabled();
    void succeeded(const std::string& notice);
    void failed(const std::string& title, const fnd::Error& error);
    template<class CommandPtr>
    void observe(const CommandPtr& command, const char* notice, const char* failureTitle);

    std::weak_ptr<QVAddressManagerViewModel> m_addressManagerViewModel;
    std::weak_ptr<ui::TextField> m_contactsTextField;
    std::weak_ptr<ui::TextField> m_telTextField;
    std::weak_ptr<PlaceHolderTextView> m_addressTextView;
    std::weak_ptr<ui::Button> m_saveBtn;
    std::weak_ptr<ui::Button> m_delBtn;
    std::shared_ptr<ui::Constraint> m_deleteBtnHeight;
    std::shared_ptr<ui::Constraint> m_topHeight;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
