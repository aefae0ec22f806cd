/*
 * Runs the store-approval form by binding storyboard outlets to a QVShopCheckingViewModel through
 * subscriptions that all live in m_bindings. viewDidLoad makes a model if none was set and becomes
 * the delegate of the name field and the address view. It then builds the two area pickers (UI),
 * subscribes the taps that open them (bindUI), and binds the model's properties and commands
 * (bindViewModel); bindUI dereferences the pickers, so UI must run first. The area picker loads
 * each level through fetchAreaData, and choosing an area fills province, city and county, then
 * fetches the towns below the deepest chosen node into the single-column district picker. Every
 * callback holds only weak pointers, so no subscription keeps the controller or the model alive.
 */
#include "account/QVShopCheckingController.h"

#include "net/QVCommonService.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/StringUtils.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Window.h"
#include "ui/AlertViewManager.h"
#include "ui/QVHelper.h"
#include "ui/Toast.h"

CM_DEFINE_CLASS(QVShopCheckingController)

std::shared_ptr<QVShopCheckingController> QVShopCheckingController::create()
{
    // The constructor is protected, so the object is made with new here rather than with
    // make_shared.
    auto controller = std::shared_ptr<QVShopCheckingController>(new QVShopCheckingController);
    controller->setTitle(Title);
    return controller;
}

QVShopCheckingController::~QVShopCheckingController()
{
    // Disposing first ends every subscription, so the resets below are not written back into
    // outlets or the area text field while the controller is being destroyed.
    m_bindings->dispose();
    // The area and the photo belong to this visit of the form; name and address stay.
    if (auto model = viewModel()) {
        model->setProvince(std::string());
        model->setCity(std::string());
        model->setCounty(std::string());
        model->setDistrict(std::string());
        model->setImage(nullptr);
    }
}

void QVShopCheckingController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // A model set before the view loads is kept; a new one has already started its state query in
    // create().
    if (!viewModel())
        setViewModel(QVShopCheckingViewModel::create());
    // The cast succeeds because the class derives from both delegate interfaces; shared_from_this
    // needs the controller to be owned by a shared_ptr, as create() ensures.
    if (auto field = shopNameTextField())
        field->setDelegate(std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this()));
    if (auto address = addressTextView())
        address->setDelegate(std::dynamic_pointer_cast<ui::TextViewDelegate>(shared_from_this()));
    UI();
    bindUI();
    bindViewModel();
}

void QVShopCheckingController::UI()
{
    std::weak_ptr<QVShopCheckingController> weak = std::static_pointer_cast<QVShopCheckingController>(shared_from_this());
    // Both pickers span the view's width at the default picker height.
    const gfx::Rect frame { 0, 0, view()->bounds().width(), ui::PickerView::DefaultHeight };
    // The first callback loads a level's data on demand; the second receives the chosen path of
    // nodes, root first.
    m_areaPickerView = QVAreaPickerView::initWithFrame(
        frame,
        [weak](std::int32_t level, std::int32_t areaId, std::int32_t parentId) {
            if (auto self = weak.lock())
                self->fetchAreaData(level, areaId, parentId);
        },
        [weak](QVAreaPickerView&, const QVAreaPickerObj::Children& nodes) {
            auto self = weak.lock();
            auto model = self ? self->viewModel() : nullptr;
            if (!model)
                return;
            // Only the first three nodes are used, as province, city and county; a shorter path
            // leaves the later names empty, and lastId ends as the deepest used node's id, or 0
            // for an empty path. For two nodes the county is empty and lastId is the second node's
            // objID.
            std::string names[3];
            std::int32_t lastId = 0;
            for (std::size_t i = 0; i < nodes.size() && i < 3; ++i) {
                names[i] = nodes[i]->name().value_or(std::string());
                lastId = nodes[i]->objID();
            }
            model->setProvince(names[0]);
            model->setCity(names[1]);
            model->setCounty(names[2]);
            // Each new area choice replaces the town list and the district with the towns under
            // lastId.
            self->fetchDistrictAddress(lastId);
        },
        {});
    // The district picker starts empty and has no loader; only fetchDistrictAddress fills it,
    // through setupSingleData. Its choice sets the district to the first node's name, or empty for
    // no node.
    m_districtPickerView = QVAreaPickerView::initWithFrame(
        frame, QVAreaPickerObj::Children {},
        [weak](QVAreaPickerView&, const QVAreaPickerObj::Children& nodes) {
            auto self = weak.lock();
            if (auto model = self ? self->viewModel() : nullptr)
                model->setDistrict(nodes.empty() ? std::string() : nodes.front()->name().value_or(std::string()));
        },
        {});
}

void QVShopCheckingController::bindUI()
{
    std::weak_ptr<QVShopCheckingController> weak = std::static_pointer_cast<QVShopCheckingController>(shared_from_this());
    // A missing recognizer outlet leaves that row without a binding.
    if (auto tap = areaTaper()) {
        m_bindings->add(tap->rac_gestureSignal().subscribeNext([weak](const std::shared_ptr<ui::GestureRecognizer>&) {
            if (auto self = weak.lock()) {
                // Ending editing first hides the keyboard so it does not cover the picker.
                self->view()->endEditing(true);
                // m_areaPickerView is made in UI(), so this tap must not be bound before UI()
                // runs.
                self->m_areaPickerView->show();
            }
        }));
    }
    if (auto tap = districtTaper()) {
        m_bindings->add(tap->rac_gestureSignal().subscribeNext([weak](const std::shared_ptr<ui::GestureRecognizer>&) {
            if (auto self = weak.lock()) {
                self->view()->endEditing(true);
                self->m_districtPickerView->show();
            }
        }));
    }
}

void QVShopCheckingController::bindViewModel()
{
    // The base class binds first.
    QVBaseViewController::bindViewModel();
    auto model = viewModel();
    if (!model)
        return;
    std::weak_ptr<QVShopCheckingViewModel> weakModel = model;
    std::weak_ptr<QVShopCheckingController> weak = std::static_pointer_cast<QVShopCheckingController>(shared_from_this());

    // The refusal notice, until a new photo is chosen.
    m_bindings->add(rx::combineLatest(model->statusSignal(), model->imageSignal())
                        .subscribeNext([weak](const std::tuple<std::optional<std::string>, std::shared_ptr<gfx::Image>>& state) {
                            auto self = weak.lock();
                            auto notice = self ? self->noticeViewConstraint() : nullptr;
                            if (!notice)
                                return;
                            // The notice shows only while the status is exactly "failed" and no
                            // photo is set; picking a photo hides it, and a nil image shows it
                            // again.
                            bool refused = std::get<0>(state) == std::optional<std::string>("failed") && !std::get<1>(state);
                            notice->setConstant(refused ? NoticeHeight : 0);
                        }));
    if (auto label = errorMsgLabel()) {
        // The label is filled now and refreshed on every status assignment; this reads the
        // matching text because the state query sets desc before status.
        label->setText(model->desc().value_or(std::string()));
        std::weak_ptr<ui::Label> weakLabel = label;
        m_bindings->add(model->statusSignal().subscribeNext([weakLabel, weakModel](const std::optional<std::string>&) {
            auto label = weakLabel.lock();
            auto m = weakModel.lock();
            if (label && m)
                label->setText(m->desc().value_or(std::string()));
        }));
    }

    if (auto field = shopNameTextField()) {
        std::weak_ptr<ui::TextField> weakField = field;
        // Model to field: written only when the text differs, so the field's own edits are not
        // echoed back into it.
        m_bindings->add(model->shopNameSignal().subscribeNext([weakField](const std::string& name) {
            auto field = weakField.lock();
            if (field && field->text() != name)
                field->setText(name);
        }));
        // skip(1) drops the text the field holds at subscription, so an empty storyboard field
        // does not overwrite a loaded name; later edits reach the model only when they differ.
        m_bindings->add(field->rac_textSignal().skip(1).subscribeNext([weakModel](const std::string& text) {
            auto m = weakModel.lock();
            if (m && m->shopName() != text)
                m->setShopName(text);
        }));
    }

    // The three names are joined with spaces and trimmed, so an all-empty area gives an empty
    // field; distinctUntilChanged skips repeated equal texts.
    m_bindings->add(rx::combineLatest(model->provinceSignal(), model->citySignal(), model->countySignal())
                        .map([](const std::tuple<std::string, std::string, std::string>& area) {
                            return fnd::trimmingBlanks(std::get<0>(area) + " " + std::get<1>(area) + " " + std::get<2>(area));
                        })
                        .distinctUntilChanged()
                        .subscribeNext([weak](const std::string& text) {
                            auto self = weak.lock();
                            if (auto field = self ? self->areaTextField() : nullptr)
                                field->setText(text);
                        }));
    // An empty trimmed district collapses the row: hidden, height 0 and top spacing 0; otherwise
    // it takes RowHeight and a spacing of 1.
    m_bindings->add(model->districtSignal().subscribeNext([weak](const std::string& district) {
        auto self = weak.lock();
        if (!self)
            return;
        auto text = fnd::trimmingBlanks(district);
        if (auto field = self->districtTextField())
            field->setText(text);
        bool shown = !text.empty();
        if (auto row = self->districtView())
            row->setHidden(!shown);
        if (auto c = self->districtHeightCons())
            c->setConstant(shown ? RowHeight : 0);
        if (auto c = self->districtTopCons())
            c->setConstant(shown ? 1 : 0);
    }));

    if (auto address = addressTextView()) {
        std::weak_ptr<ui::TextView> weakAddress = address;
        // last holds the text that most recently passed in either direction; each side drops a
        // value equal to it, so a model update written into the view and echoed back by the view's
        // text signal goes no further, and the same for edits.
        auto last = std::make_shared<std::string>();
        m_bindings->add(model->addressSignal().subscribeNext([weakAddress, last](const std::string& text) {
            auto view = weakAddress.lock();
            if (!view || text == *last)
                return;
            *last = text;
            if (view->text() != text)
                view->setText(text);
        }));
        // skip(1) drops the view's text at subscription, as for the name field.
        m_bindings->add(address->rac_textSignal().skip(1).subscribeNext([weakModel, last](const std::string& text) {
            auto m = weakModel.lock();
            if (!m || text == *last)
                return;
            *last = text;
            m->setAddress(text);
        }));
    }

    if (auto photo = photoView()) {
        // The image view's image is the only path into the model's image; the prompt label hides
        // once any photo is set.
        m_bindings->add(photo->rx_image().subscribeNext([weak, weakModel](const std::shared_ptr<gfx::Image>& image) {
            auto self = weak.lock();
            if (auto label = self ? self->msgLabel() : nullptr)
                label->setHidden(image != nullptr);
            if (auto m = weakModel.lock())
                m->setImage(image);
        }));
    }

    auto upload = model->uploadCheckingInfo();
    if (auto button = uploadBtn())
        button->setCommand(upload);
    // skip(1) drops the value current at subscription, and only the start of a run shows the HUD;
    // the success and error handlers hide it.
    m_bindings->add(upload->executing().skip(1).subscribeNext([weak](bool executing) {
        auto self = weak.lock();
        if (!self || !executing)
            return;
        if (auto window = self->view()->window())
            kit::ProgressHUD::showHUDAddedTo(window, true);
    }));
    // concat flattens the executions, so each value an upload sends hides the HUD, pops the form
    // and shows a toast.
    m_bindings->add(upload->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        auto self = weak.lock();
        if (!self)
            return;
        self->hideHUDs();
        if (auto navigation = self->navigationController())
            navigation->popViewController(true);
        Toast::show("提交成功");
    }));
    // The errors include the form check's -10001 error, whose message names the missing field.
    m_bindings->add(upload->errors().subscribeNext([weak](const fnd::Error& error) {
        if (auto self = weak.lock())
            self->showFailure(error.localizedDescription());
    }));

    // The Command's signal is empty and completes at once; its only effect is the sheet.
    m_takePhotoCommand = PhotoCommand::create([weak](const fnd::Value&) {
        if (auto self = weak.lock())
            self->showPhotoSources();
        return rx::Signal<fnd::Value>::empty();
    });
    if (auto button = takePhoto())
        button->setCommand(m_takePhotoCommand);

    // These bindings only observe the load Command; nothing in this method executes it.
    auto load = model->shopInfoCommand();
    m_bindings->add(load->executing().subscribeNext([weak](bool executing) {
        auto self = weak.lock();
        if (!self || !executing)
            return;
        if (auto window = self->view()->window())
            kit::ProgressHUD::showHUDAddedTo(window, true);
    }));
    // A successful load only hides the HUD; the model itself fills the name and address.
    m_bindings->add(load->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        if (auto self = weak.lock())
            self->hideHUDs();
    }));
    m_bindings->add(load->errors().subscribeNext([weak](const fnd::Error& error) {
        if (auto self = weak.lock())
            self->showFailure(error.localizedDescription());
    }));
}

void QVShopCheckingController::hideHUDs()
{
    // Hides every HUD on the window, not only the ones this form showed.
    if (auto window = view()->window())
        kit::ProgressHUD::hideAllHUDsForView(window, true);
}

void QVShopCheckingController::showFailure(const std::string& message)
{
    // The HUD is hidden before the banner so neither failure path leaves it spinning.
    hideHUDs();
    kit::BannerMessage::showNotificationInView(view(), message, std::nullopt, kit::BannerMessage::Type::Error);
}

void QVShopCheckingController::showPhotoSources()
{
    std::weak_ptr<QVShopCheckingController> weak = std::static_pointer_cast<QVShopCheckingController>(shared_from_this());
    // The sheet has no title and no message.
    auto sheet = AlertViewManager::initAsActionSheetWithTitle(std::nullopt, std::nullopt);
    // Without a camera there is nothing to take a picture with.
    if (kit::ImagePickerController::isSourceTypeAvailable(kit::ImagePickerSourceType::Camera)) {
        sheet->addAction(AlertAction::actionWithTitle(std::string("拍照"), ui::AlertActionStyle::Default, [weak](auto&&...) {
            auto self = weak.lock();
            if (!self)
                return;
            // The block is posted to the main run loop, so the picker is presented on the main
            // thread whatever thread the access callback runs on; it locks weak again because the
            // controller may be gone by then.
            QVHelper::accessCameraSuccess([weak] {
                dispatch::RunLoop::main().post([weak] {
                    if (auto self = weak.lock())
                        self->presentPicker(kit::ImagePickerSourceType::Camera);
                });
            }, self);
        }));
    }
    sheet->addAction(AlertAction::actionWithTitle(std::string("从相册选择"), ui::AlertActionStyle::Default, [weak](auto&&...) {
        auto self = weak.lock();
        // A true result from the photo-authorisation check ends here without a picker.
        if (!self || QVHelper::checkPhotoAuthThenShowNoticeInController(self))
            return;
        self->presentPicker(kit::ImagePickerSourceType::PhotoLibrary);
    }));
    // The cancel action has no handler and only closes the sheet.
    sheet->addAction(AlertAction::actionWithTitle(std::string("取消"), ui::AlertActionStyle::Cancel));
    sheet->showInController(std::static_pointer_cast<ui::ViewController>(shared_from_this()));
}

void QVShopCheckingController::presentPicker(kit::ImagePickerSourceType source)
{
    auto picker = kit::ImagePickerController::create();
    // With editing off, the original image is the one the delegate reads.
    picker->setAllowsEditing(false);
    picker->setSourceType(source);
    picker->setDelegate(std::dynamic_pointer_cast<kit::ImagePickerControllerDelegate>(shared_from_this()));
    presentViewController(picker, true);
}

void QVShopCheckingController::didFinishPickingMediaWithInfo(kit::ImagePickerController& picker, const kit::ImagePickerMediaInfo& info)
{
    // Only the original image is read; without it the photo stays unchanged, but the picker is
    // still dismissed.
    auto it = info.find(kit::ImagePickerControllerOriginalImage);
    if (auto photo = photoView(); photo && it != info.end())
        photo->setImage(it->second);
    picker.dismissViewController(true);
}

void QVShopCheckingController::imagePickerControllerDidCancel(kit::ImagePickerController& picker)
{
    picker.dismissViewController(true);
}

void QVShopCheckingController::fetchAreaData(std::int32_t level, std::int32_t areaId, std::int32_t parentId)
{
    std::weak_ptr<QVShopCheckingController> weak = std::static_pointer_cast<QVShopCheckingController>(shared_from_this());
    // parentId is passed through to setupAreaData with the parsed nodes; each request's
    // subscription stays in m_bindings until the controller goes.
    m_bindings->add(QVCommonService::fetchAreaWithLevel(fnd::Value(level), fnd::Value(areaId))
                        .subscribeNext(
                            [weak, parentId](const fnd::Value& data) {
                                if (auto self = weak.lock())
                                    self->m_areaPickerView->setupAreaData(createAreaObjWithData(data), parentId);
                            },
                            [weak](const fnd::Error& error) {
                                auto self = weak.lock();
                                if (!self)
                                    return;
                                // On failure the picker gets an empty list with parent 0, and a
                                // banner shows the error.
                                self->m_areaPickerView->setupAreaData({}, 0);
                                kit::BannerMessage::showNotificationInView(self->view(), error.localizedDescription(), std::nullopt,
                                    kit::BannerMessage::Type::Error);
                            }));
}

void QVShopCheckingController::fetchDistrictAddress(std::int32_t countyId)
{
    std::weak_ptr<QVShopCheckingController> weak = std::static_pointer_cast<QVShopCheckingController>(shared_from_this());
    // Requests level 4 under the given county id; the first town becomes the district by default.
    m_bindings->add(QVCommonService::fetchAreaWithLevel(fnd::Value(4), fnd::Value(countyId))
                        .subscribeNext(
                            [weak](const fnd::Value& data) {
                                auto self = weak.lock();
                                auto model = self ? self->viewModel() : nullptr;
                                if (!model)
                                    return;
                                auto towns = createAreaObjWithData(data);
                                model->setDistrict(towns.empty() ? std::string() : towns.front()->name().value_or(std::string()));
                                self->m_districtPickerView->setupSingleData(towns);
                            },
                            [weak](const fnd::Error& error) {
                                auto self = weak.lock();
                                if (!self)
                                    return;
                                // A failed request clears the district, which also collapses its
                                // row.
                                if (auto model = self->viewModel())
                                    model->setDistrict(std::string());
                                kit::BannerMessage::showNotificationInView(self->view(), error.localizedDescription(), std::nullopt,
                                    kit::BannerMessage::Type::Error);
                            }));
}

QVAreaPickerObj::Children QVShopCheckingController::createAreaObjWithData(const fnd::Value& data)
{
    // Static, so it does not depend on any controller state.
    return QVAreaPickerObj::nodesFromAreaList(data);
}

bool QVShopCheckingController::shouldReturn(ui::TextField& field)
{
    // Return in the name field moves focus to the address view; every field still returns true.
    if (&field == shopNameTextField().get()) {
        if (auto address = addressTextView())
            address->becomeFirstResponder();
    }
    return true;
}

bool QVShopCheckingController::shouldChangeTextInRange(ui::TextView& textView, ui::TextRange, const std::string& text)
{
    // Only a single typed newline is caught: it ends editing instead of being inserted; longer
    // text containing newlines passes through.
    if (text == "\n") {
        textView.resignFirstResponder();
        return false;
    }
    return true;
}
