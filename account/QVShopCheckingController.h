/*
 * Declares the store-approval form controller, which acts as delegate for the name field, the
 * address view and the image picker. Storyboard outlets are held weakly, with getters that lock
 * them and setters that only store them, while the two area pickers, the photo Command and the
 * CompositeDisposable holding every subscription are owned by the controller. Bindings are made in
 * viewDidLoad only for outlets set by then; an outlet set later gets none.
 */
#pragma once

#include "account/QVAreaPickerView.h"
#include "account/QVShopCheckingViewModel.h"
#include "core/QVBaseViewController.h"

#include "platform/kit/ImagePickerController.h"
#include "platform/rx/Command.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"

#include <cstdint>
#include <memory>

// The store-approval form: a storefront photo (camera or photo library), the store's name, area
// and town, and the street address, submitted for review. A refused review shows the server's
// message until a new photo is chosen. The area and the photo are cleared from the model when the
// form is released; name and address stay. Main thread only.
class QVShopCheckingController : public QVBaseViewController, public ui::TextFieldDelegate, public ui::TextViewDelegate,
                                 public kit::ImagePickerControllerDelegate {
    // Registers the class with no properties of its own.
    CM_PROPERTIES(QVShopCheckingController, QVBaseViewController);

public:
    using PhotoCommand = rx::Command<fnd::Value, fnd::Value>;

    static constexpr const char* Title = "商店审核";
    // The refusal notice's height constraint takes NoticeHeight when refused and 0 otherwise; the
    // district row's height takes RowHeight when a district is set.
    static constexpr double NoticeHeight = 30;
    static constexpr double RowHeight = 55;

    // The only way to make the controller, since the constructor is protected; it also sets the
    // title.
    static std::shared_ptr<QVShopCheckingController> create();
    ~QVShopCheckingController() override;

    // Null when the base class holds no model or one of another type.
    std::shared_ptr<QVShopCheckingViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVShopCheckingViewModel>(QVBaseViewController::viewModel());
    }

    // Outlets, connected by the storyboard scene.
    std::shared_ptr<ui::ImageView> photoView() const { return m_photoView.lock(); }
    std::shared_ptr<ui::Label> msgLabel() const { return m_msgLabel.lock(); }
    std::shared_ptr<ui::Button> takePhoto() const { return m_takePhoto.lock(); }
    std::shared_ptr<ui::Button> uploadBtn() const { return m_uploadBtn.lock(); }
    std::shared_ptr<ui::Constraint> noticeViewConstraint() const { return m_noticeViewConstraint.lock(); }
    std::shared_ptr<ui::Label> errorMsgLabel() const { return m_errorMsgLabel.lock(); }
    std::shared_ptr<ui::TextField> shopNameTextField() const { return m_shopNameTextField.lock(); }
    std::shared_ptr<ui::TextField> areaTextField() const { return m_areaTextField.lock(); }
    std::shared_ptr<ui::View> districtView() const { return m_districtView.lock(); }
    std::shared_ptr<ui::TextField> districtTextField() const { return m_districtTextField.lock(); }
    std::shared_ptr<ui::Constraint> districtHeightCons() const { return m_districtHeightCons.lock(); }
    std::shared_ptr<ui::Constraint> districtTopCons() const { return m_districtTopCons.lock(); }
    std::shared_ptr<ui::TextView> addressTextView() const { return m_addressTextView.lock(); }
    std::shared_ptr<ui::TapGestureRecognizer> areaTaper() const { return m_areaTaper.lock(); }
    std::shared_ptr<ui::TapGestureRecognizer> districtTaper() const { return m_districtTaper.lock(); }
    // Setters store a weak reference, so the view hierarchy keeps the outlet alive.
    void setPhotoView(const std::shared_ptr<ui::ImageView>& v) { m_photoView = v; }
    void setMsgLabel(const std::shared_ptr<ui::Label>& v) { m_msgLabel = v; }
    void setTakePhoto(const std::shared_ptr<ui::Button>& v) { m_takePhoto = v; }
    void setUploadBtn(const std::shared_ptr<ui::Button>& v) { m_uploadBtn = v; }
    void setNoticeViewConstraint(const std::shared_ptr<ui::Constraint>& v) { m_noticeViewConstraint = v; }
    void setErrorMsgLabel(const std::shared_ptr<ui::Label>& v) { m_errorMsgLabel = v; }
    void setShopNameTextField(const std::shared_ptr<ui::TextField>& v) { m_shopNameTextField = v; }
    void setAreaTextField(const std::shared_ptr<ui::TextField>& v) { m_areaTextField = v; }
    void setDistrictView(const std::shared_ptr<ui::View>& v) { m_districtView = v; }
    void setDistrictTextField(const std::shared_ptr<ui::TextField>& v) { m_districtTextField = v; }
    void setDistrictHeightCons(const std::shared_ptr<ui::Constraint>& v) { m_districtHeightCons = v; }
    void setDistrictTopCons(const std::shared_ptr<ui::Constraint>& v) { m_districtTopCons = v; }
    void setAddressTextView(const std::shared_ptr<ui::TextView>& v) { m_addressTextView = v; }
    void setAreaTaper(const std::shared_ptr<ui::TapGestureRecognizer>& v) { m_areaTaper = v; }
    void setDistrictTaper(const std::shared_ptr<ui::TapGestureRecognizer>& v) { m_districtTaper = v; }

    // The pickers are null until UI() runs.
    const std::shared_ptr<QVAreaPickerView>& areaPickerView() const { return m_areaPickerView; }
    const std::shared_ptr<QVAreaPickerView>& districtPickerView() const { return m_districtPickerView; }
    // The photo button's Command: offers the photo sources and completes at once.
    const std::shared_ptr<PhotoCommand>& takePhotoCommand() const { return m_takePhotoCommand; }

    // Calls UI, bindUI and bindViewModel in that order after making the model.
    void viewDidLoad() override;
    void UI();
    void bindUI();
    void bindViewModel() override;

    // Loads the areas at level under areaId into the area picker, tagged with parentId.
    void fetchAreaData(std::int32_t level, std::int32_t areaId, std::int32_t parentId);
    // Loads the towns under countyId into the district picker and picks the first as the district.
    void fetchDistrictAddress(std::int32_t countyId);
    static QVAreaPickerObj::Children createAreaObjWithData(const fnd::Value& data);

    // Moves focus from the name field to the address view.
    bool shouldReturn(ui::TextField&) override;
    // Ends editing on a typed newline instead of inserting it.
    bool shouldChangeTextInRange(ui::TextView&, ui::TextRange range, const std::string& text) override;

    void didFinishPickingMediaWithInfo(kit::ImagePickerController&, const kit::ImagePickerMediaInfo&) override;
    void imagePickerControllerDidCancel(kit::ImagePickerController&) override;

protected:
    QVShopCheckingController() = default;

private:
    void showPhotoSources();
    void presentPicker(kit::ImagePickerSourceType);
    void showFailure(const std::string& message);
    void hideHUDs();

    // Weak, so a released view leaves the getter returning null and the bindings skip it.
    std::weak_ptr<ui::ImageView> m_photoView;
    std::weak_ptr<ui::Label> m_msgLabel;
    std::weak_ptr<ui::Button> m_takePhoto;
    std::weak_ptr<ui::Button> m_uploadBtn;
    std::weak_ptr<ui::Constraint> m_noticeViewConstraint;
    std::weak_ptr<ui::Label> m_errorMsgLabel;
    std::weak_ptr<ui::TextField> m_shopNameTextField;
    std::weak_ptr<ui::TextField> m_areaTextField;
    std::weak_ptr<ui::View> m_districtView;
    std::weak_ptr<ui::TextField> m_districtTextField;
    std::weak_ptr<ui::Constraint> m_districtHeightCons;
    std::weak_ptr<ui::Constraint> m_districtTopCons;
    std::weak_ptr<ui::TextView> m_addressTextView;
    std::weak_ptr<ui::TapGestureRecognizer> m_areaTaper;
    std::weak_ptr<ui::TapGestureRecognizer> m_districtTaper;

    // Owned here because the pickers are shown outside the form's view hierarchy.
    std::shared_ptr<QVAreaPickerView> m_areaPickerView;
    std::shared_ptr<QVAreaPickerView> m_districtPickerView;
    std::shared_ptr<PhotoCommand> m_takePhotoCommand;
    // Created with the object and disposed first in the destructor.
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
