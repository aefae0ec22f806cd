/*
 * Drives the store-details form. viewDidLoad wires the delegates, makes a model if none was set,
 * builds the two pickers, strips editing for a read-only model and binds the fields and commands.
 * Field text flows trimmed into the model, and the model's province, city, county and town signals
 * flow back to the area and town labels. The update command's start, errors and values drive the
 * HUD, the failure banner and submitSucceeded. The load command runs at once for read-only models
 * and either refills the fields or shows an alert that pops the screen. Every subscription goes
 * into m_bindings, and each callback holds the controller weakly.
 */
#include "account/QVShopInfoController.h"

#include "account/QVSupplierListViewModel.h"
#include "core/QVLaunchMaskHolder.h"
#include "net/QVAccountService.h"
#include "net/QVCommonService.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringUtils.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "ui/AlertViewManager.h"
#include "ui/QVMainRouter.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVShopInfoController)

namespace {

// Joins with single spaces, so empty parts still leave their separators: ("A", "", "") gives "A"
// followed by two spaces.
std::string joinedArea(const std::string& province, const std::string& city, const std::string& county)
{
    return province + " " + city + " " + county;
}

}

std::shared_ptr<QVShopInfoController> QVShopInfoController::create()
{
    return std::shared_ptr<QVShopInfoController>(new QVShopInfoController);
}

QVShopInfoController::~QVShopInfoController()
{
    // Ends every subscription held in m_bindings, including pending area fetches, when the
    // controller goes away.
    m_bindings->dispose();
}

void QVShopInfoController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // With no navigation controller around the screen, it adds its own bar carrying the close
    // button.
    if (!navigationController())
        addOwnNavigationBar();
    // The controller is its own text-field and text-view delegate; outlets that aren't connected
    // are skipped.
    auto fieldDelegate = std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this());
    for (auto& field : { shopNameTF(), contactsTF(), telTF(), recommendByTF() }) {
        if (field)
            field->setDelegate(fieldDelegate);
    }
    if (auto address = addressTF())
        address->setDelegate(std::dynamic_pointer_cast<ui::TextViewDelegate>(shared_from_this()));
    // A model set before loading, such as a read-only one, is kept; otherwise a new one is
    // created.
    if (!viewModel())
        setViewModel(QVShopInfoViewModel::create());
    // Order matters: UI builds the pickers that the tap bindings in bindViewModel show, and both
    // bindUI and bindViewModel read the model, so it must be set first.
    UI();
    bindUI();
    bindViewModel();
}

void QVShopInfoController::viewWillAppear(bool animated)
{
    QVBaseViewController::viewWillAppear(animated);
    auto navigation = navigationController();
    auto bar = navigation ? navigation->navigationBar() : nullptr;
    // The top guide takes the bar's bottom edge only when a visible translucent bar overlaps the
    // content, otherwise 0; a translucent bar ending at y=64 sets the constant to 64.
    bool covered = bar && !navigation->isNavigationBarHidden() && bar->isTranslucent();
    if (auto guide = topGuideCons())
        guide->setConstant(covered ? bar->frame().maxY() : 0);
}

void QVShopInfoController::viewDidAppear(bool animated)
{
    QVBaseViewController::viewDidAppear(animated);
    // Shows only the HUD that bindViewModel deferred for the read-only load; the flag is cleared
    // first so later appearances don't show it again.
    if (!m_loadHUDPending)
        return;
    m_loadHUDPending = false;
    if (auto window = view()->window())
        kit::ProgressHUD::showHUDAddedTo(window, true);
}

void QVShopInfoController::addOwnNavigationBar()
{
    // The bar spans the view's width at OwnBarHeight and stretches with it.
    auto bar = ui::NavigationBar::create({ 0, 0, view()->bounds().width(), OwnBarHeight });
    bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    auto item = ui::NavigationItem::create(Title);
    std::weak_ptr<QVShopInfoController> weak = std::static_pointer_cast<QVShopInfoController>(shared_from_this());
    item->setLeftBarButtonItem(ui::BarButtonItem::create(ui::BarButtonSystemItem::Stop, [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock())
            self->onCancelAction();
    }));
    bar->pushNavigationItem(item, false);
    view()->addSubview(bar);
    m_ownBar = bar;
    // Pushes the form's top down by the bar height so the added bar does not cover it.
    if (auto top = viewTopCons())
        top->setConstant(top->constant() + OwnBarHeight);
}

void QVShopInfoController::UI()
{
    std::weak_ptr<QVShopInfoController> weak = std::static_pointer_cast<QVShopInfoController>(shared_from_this());
    // Both pickers share one frame: the full view width at the default picker height.
    const gfx::Rect frame { 0, 0, view()->bounds().width(), ui::PickerView::DefaultHeight };
    // The area picker asks for each level through fetchAreaData and reports the chosen nodes of
    // its columns to areaChosen.
    m_areaPickerView = QVAreaPickerView::initWithFrame(
        frame,
        [weak](std::int32_t level, std::int32_t areaId, std::int32_t parentId) {
            if (auto self = weak.lock())
                self->fetchAreaData(level, areaId, parentId);
        },
        [weak](QVAreaPickerView&, const QVAreaPickerObj::Children& nodes) {
            if (auto self = weak.lock())
                self->areaChosen(nodes);
        },
        {});
    // The town picker starts empty and is filled by fetchDistrictAddress; a pick stores the first
    // selected node's name as the town, or an empty string if nothing is selected.
    m_districtView = QVAreaPickerView::initWithFrame(
        frame, QVAreaPickerObj::Children {},
        [weak](QVAreaPickerView&, const QVAreaPickerObj::Children& nodes) {
            auto self = weak.lock();
            auto model = self ? self->viewModel() : nullptr;
            if (model)
                model->setTown(nodes.empty() ? std::string() : nodes.front()->name().value_or(std::string()));
        },
        {});

    if (auto tips = tipsLab()) {
        // A highlighted label followed by the notice in the normal text colour, wrapped to two
        // lines.
        gfx::AttributedString notice(" 温馨提示 ", { .font = F2(), .color = C0(), .backgroundColor = C7() });
        notice.append(" 供应商根据您的商店地址提供服务，请务必填写准确的地址!", { .font = F2(), .color = C5() });
        tips->setAttributedText(notice);
        tips->setNumberOfLines(2);
    }
}

void QVShopInfoController::areaChosen(const QVAreaPickerObj::Children& nodes)
{
    // At most three levels are read, missing ones stay empty, and lastId ends as the deepest
    // chosen id; nodes for province 11 and city 1101 give names {p, c, ""} and lastId 1101.
    std::string names[3];
    std::int32_t lastId = 0;
    for (std::size_t i = 0; i < nodes.size() && i < 3; ++i) {
        names[i] = nodes[i]->name().value_or(std::string());
        lastId = nodes[i]->objID();
    }
    if (auto model = viewModel()) {
        model->setProvince(names[0]);
        model->setCity(names[1]);
        model->setCounty(names[2]);
    }
    // Fetches the towns under the deepest chosen node; with no nodes this asks for id 0.
    fetchDistrictAddress(lastId);
}

void QVShopInfoController::bindUI()
{
    auto model = viewModel();
    // Editable models keep the storyboard layout; only the read-only type is reshaped.
    if (!model || model->type() != QVShopInfoViewModel::TypeReadOnly)
        return;
    // In read-only mode the form starts 15 points down, the area and separator constraints
    // collapse to 0, and the submit button is hidden.
    if (auto c = viewTopCons())
        c->setConstant(15);
    if (auto c = areaCons())
        c->setConstant(0);
    if (auto c = separateCons())
        c->setConstant(0);
    if (auto button = doneBtn())
        button->setHidden(true);
    for (auto& field : { shopNameTF(), contactsTF(), telTF() }) {
        if (field)
            field->setEnabled(false);
    }
    // The area label is read only: its row no longer opens the picker.
    if (auto region = regionTF())
        region->setUserInteractionEnabled(false);
    if (auto tap = regionTaper())
        tap->setEnabled(false);
    if (auto address = addressTF())
        address->setEditable(false);
}

void QVShopInfoController::bindViewModel()
{
    QVBaseViewController::bindViewModel();
    auto model = viewModel();
    if (!model)
        return;
    std::weak_ptr<QVShopInfoViewModel> weakModel = model;
    std::weak_ptr<QVShopInfoController> weak = std::static_pointer_cast<QVShopInfoController>(shared_from_this());

    // Fields start from the model's current values; the recommender always starts empty.
    if (auto f = shopNameTF())
        f->setText(model->shopName());
    if (auto f = contactsTF())
        f->setText(model->contacts());
    if (auto f = telTF())
        f->setText(model->tel());
    if (auto f = addressTF())
        f->setText(model->shopAddress());
    if (auto f = recommendByTF())
        f->setText(std::string());

    // Each text change is trimmed of blanks and passed to the model setter through a member
    // pointer; the model is held weakly.
    auto bindField = [&](rx::Signal<std::string> texts, void (QVShopInfoViewModel::*setter)(std::string)) {
        m_bindings->add(texts.subscribeNext([weakModel, setter](const std::string& text) {
            if (auto m = weakModel.lock())
                ((*m).*setter)(fnd::trimmingBlanks(text));
        }));
    };
    if (auto f = shopNameTF())
        bindField(f->rac_textSignal(), &QVShopInfoViewModel::setShopName);
    if (auto f = addressTF())
        bindField(f->rac_textSignal(), &QVShopInfoViewModel::setShopAddress);
    if (auto f = contactsTF())
        bindField(f->rac_textSignal(), &QVShopInfoViewModel::setContacts);
    if (auto f = telTF())
        bindField(f->rac_textSignal(), &QVShopInfoViewModel::setTel);
    if (auto f = recommendByTF())
        bindField(f->rac_textSignal(), &QVShopInfoViewModel::setRecommendBy);

    // The three parts are joined only once each has emitted, and distinctUntilChanged skips
    // re-setting the label when the joined text repeats.
    m_bindings->add(rx::combineLatest(model->provinceSignal(), model->citySignal(), model->countySignal())
                        .map([](const std::tuple<std::string, std::string, std::string>& area) {
                            return joinedArea(std::get<0>(area), std::get<1>(area), std::get<2>(area));
                        })
                        .distinctUntilChanged()
                        .subscribeNext([weak](const std::string& text) {
                            if (auto self = weak.lock())
                                if (auto label = self->regionTF())
                                    label->setText(text);
                        }));
    // An empty town hides the town row and collapses its height and top gap to 0; a non-empty one
    // shows it at RowHeight (55) with a 1-point gap.
    m_bindings->add(model->townSignal().subscribeNext([weak](const std::string& town) {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto label = self->townTF())
            label->setText(town);
        bool shown = !town.empty();
        if (auto row = self->townView())
            row->setHidden(!shown);
        if (auto c = self->townHeightCons())
            c->setConstant(shown ? RowHeight : 0);
        if (auto c = self->townTopCons())
            c->setConstant(shown ? 1 : 0);
    }));

    // Tapping a row ends editing first, so the keyboard closes before the picker is shown.
    if (auto tap = regionTaper()) {
        m_bindings->add(tap->rac_gestureSignal().subscribeNext([weak](const std::shared_ptr<ui::GestureRecognizer>&) {
            if (auto self = weak.lock()) {
                self->view()->endEditing(true);
                self->m_areaPickerView->show();
            }
        }));
    }
    if (auto tap = townTaper()) {
        m_bindings->add(tap->rac_gestureSignal().subscribeNext([weak](const std::shared_ptr<ui::GestureRecognizer>&) {
            if (auto self = weak.lock()) {
                self->view()->endEditing(true);
                self->m_districtView->show();
            }
        }));
    }

    auto update = model->updateCommand();
    if (auto button = doneBtn()) {
        button->setCommand(update);
    }
    // skip(1) drops the first value of executing; a false result is ignored here, because the
    // success and failure paths hide the HUD themselves.
    m_bindings->add(update->executing().skip(1).subscribeNext([weak](bool executing) {
        auto self = weak.lock();
        if (!self || !executing)
            return;
        self->view()->endEditing(true);
        if (auto window = self->view()->window())
            kit::ProgressHUD::showHUDAddedTo(window, true);
    }));
    // Both the validation error from the model and service errors arrive here.
    m_bindings->add(update->errors().subscribeNext([weak](const fnd::Error& error) {
        if (auto self = weak.lock())
            self->showFailure(error.localizedDescription());
    }));
    // Fires on each value of a run; those values come from the login-info refresh that follows the
    // update.
    m_bindings->add(update->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        if (auto self = weak.lock())
            self->submitSucceeded();
    }));

    auto load = model->shopInfoCommand();
    // After a successful load the pending flag clears, the HUD hides and the fields are refilled;
    // the area label follows through the combined signal above.
    m_bindings->add(load->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        auto self = weak.lock();
        auto model = self ? self->viewModel() : nullptr;
        if (!model)
            return;
        self->m_loadHUDPending = false;
        if (auto window = self->view()->window())
            kit::ProgressHUD::hideHUDForView(window, true);
        if (auto f = self->telTF())
            f->setText(model->tel());
        if (auto f = self->shopNameTF())
            f->setText(model->shopName());
        if (auto f = self->addressTF())
            f->setText(model->shopAddress());
        if (auto f = self->contactsTF())
            f->setText(model->contacts());
    }));
    m_bindings->add(load->errors().subscribeNext([weak](const fnd::Error& error) {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_loadHUDPending = false;
        if (auto window = self->view()->window())
            kit::ProgressHUD::hideHUDForView(window, true);
        auto alert = AlertViewManager::initAsAlertWithTitle(std::string("获取商店信息失败"), error.localizedDescription());
        std::weak_ptr<QVShopInfoController> weakSelf = self;
        // The alert's button pops the screen, but only when it sits in a navigation stack.
        alert->addAction(AlertAction::actionWithTitle(std::string("确定"), ui::AlertActionStyle::Default, [weakSelf](auto&&...) {
            auto self = weakSelf.lock();
            if (auto navigation = self ? self->navigationController() : nullptr)
                navigation->popViewController(true);
        }));
        alert->showInController(self);
    }));

    // Only read-only models load the stored details.
    if (model->type() == QVShopInfoViewModel::TypeReadOnly) {
        // Loaded from viewDidLoad, before the view is in a window: then the HUD comes with it.
        if (auto window = view()->window())
            kit::ProgressHUD::showHUDAddedTo(window, true);
        else
            m_loadHUDPending = true;
        load->execute();
    }
}

void QVShopInfoController::submitSucceeded()
{
    // The local pointer keeps the controller alive while it pops or dismisses itself.
    auto self = std::static_pointer_cast<QVShopInfoController>(shared_from_this());
    auto model = viewModel();
    if (auto window = view()->window())
        kit::ProgressHUD::hideHUDForView(window, true);
    fnd::NotificationCenter::defaultCenter().postNotificationName(kInvitedSuccessNotification);
    // A presenting shell that can hide its launch mask receives the coupon list, which is an empty
    // array when there is no model.
    if (auto holder = std::dynamic_pointer_cast<QVLaunchMaskHolder>(presentingViewController()))
        holder->hideMaskView(fnd::Value::dictionary({ { "registCoupons", model ? model->registCouponList() : fnd::Value::array() } }));
    // Inside a navigation stack a success banner goes on the navigation view before the pop;
    // otherwise the form dismisses itself.
    if (auto navigation = navigationController()) {
        kit::BannerMessage::showNotificationInView(navigation->view(), "更新成功", std::nullopt, kit::BannerMessage::Type::Success);
        navigation->popViewController(true);
    } else {
        dismissViewController(true);
    }
}

void QVShopInfoController::showFailure(const std::string& message)
{
    if (auto window = view()->window())
        kit::ProgressHUD::hideHUDForView(window, true);
    // The banner goes on the form's own view after the HUD is hidden.
    kit::BannerMessage::showNotificationInView(view(), message, std::nullopt, kit::BannerMessage::Type::Error);
}

void QVShopInfoController::fetchAreaData(std::int32_t level, std::int32_t areaId, std::int32_t parentId)
{
    std::weak_ptr<QVShopInfoController> weak = std::static_pointer_cast<QVShopInfoController>(shared_from_this());
    // parentId travels with the reply to setupAreaData; on error the picker gets an empty list and
    // 0.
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
                                self->m_areaPickerView->setupAreaData({}, 0);
                                kit::BannerMessage::showNotificationInView(self->view(), error.localizedDescription(), std::nullopt,
                                    kit::BannerMessage::Type::Error);
                            }));
}

void QVShopInfoController::fetchDistrictAddress(std::int32_t countyId)
{
    std::weak_ptr<QVShopInfoController> weak = std::static_pointer_cast<QVShopInfoController>(shared_from_this());
    // Level 4 under the county; the first town is chosen at once, so the town row shows as soon as
    // the list arrives, and an empty list clears the town and hides the row.
    m_bindings->add(QVCommonService::fetchAreaWithLevel(fnd::Value(4), fnd::Value(countyId))
                        .subscribeNext(
                            [weak](const fnd::Value& data) {
                                auto self = weak.lock();
                                auto model = self ? self->viewModel() : nullptr;
                                if (!model)
                                    return;
                                auto towns = createAreaObjWithData(data);
                                model->setTown(towns.empty() ? std::string() : towns.front()->name().value_or(std::string()));
                                self->m_districtView->setupSingleData(towns);
                            },
                            [weak](const fnd::Error& error) {
                                auto self = weak.lock();
                                if (!self)
                                    return;
                                // A failed fetch clears the town, which hides its row.
                                if (auto model = self->viewModel())
                                    model->setTown(std::string());
                                kit::BannerMessage::showNotificationInView(self->view(), error.localizedDescription(), std::nullopt,
                                    kit::BannerMessage::Type::Error);
                            }));
}

QVAreaPickerObj::Children QVShopInfoController::createAreaObjWithData(const fnd::Value& data)
{
    return QVAreaPickerObj::nodesFromAreaList(data);
}

void QVShopInfoController::onCancelAction()
{
    // The local pointer keeps the controller alive through dismissal, sign-out and routing.
    auto self = shared_from_this();
    view()->endEditing(true);
    dismissViewController(true);
    // Sign-out comes after the dismissal starts, then the router opens the login and registration
    // screens.
    QVAccountService::logout();
    QVMainRouter::shareObject()->toLoginRegisterStoryBoard();
}

bool QVShopInfoController::shouldReturn(ui::TextField& field)
{
    // Return in the store name moves focus to the address and closes the keyboard in the
    // recommender; other fields keep focus, and the method always returns true.
    if (&field == shopNameTF().get()) {
        if (auto address = addressTF())
            address->becomeFirstResponder();
    } else if (&field == recommendByTF().get()) {
        field.resignFirstResponder();
    }
    return true;
}

bool QVShopInfoController::shouldChangeTextInRange(ui::TextView& textView, ui::TextRange, const std::string& text)
{
    // Only the exact text "\n" is refused; pasted text that contains line breaks is accepted.
    if (text == "\n") {
        textView.resignFirstResponder();
        return false;
    }
    return true;
}
