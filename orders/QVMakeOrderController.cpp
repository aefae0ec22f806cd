/*
 * Drives the order confirmation screen: one table section per supplier bill, receiver labels
 * filled from the address book's default address, a count of usable coupons, a coupon chooser, and
 * the submit. viewDidLoad runs UI, bindUI, bindViewModel and trigger in that order, so the table's
 * data source and the coupon button's state are set before the model's signals are subscribed and
 * the first coupon count is requested. Subscriptions go into m_bindings, which the destructor
 * disposes, and the closures made here hold the controller only weakly. The submit result decides
 * between a partial-failure alert, a coupon alert and a toast.
 */
#include "orders/QVMakeOrderController.h"

#include "account/QVAddressManagerViewModel.h"
#include "orders/QVCouponViewModel.h"
#include "orders/QVMakeOrderFooter.h"
#include "platform/foundation/Properties.h"
#include "platform/foundation/StringUtils.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/NavigationController.h"
#include "ui/QVDefaultCell.h"
#include "ui/QVHelper.h"
#include "ui/QVTableviewSeparateView.h"
#include "ui/Toast.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVMakeOrderController)

namespace {

// An absent value and an empty string both count as missing.
bool filled(const std::optional<std::string>& text)
{
    return text && !text->empty();
}

// Hides every progress HUD on the toast superview, the view on which both the address-load HUD and
// the submit HUD are shown.
void hideHUDs()
{
    kit::ProgressHUD::hideAllHUDsForView(Toast::toastSuperView(), true);
}

}

std::shared_ptr<QVMakeOrderController> QVMakeOrderController::create()
{
    return std::shared_ptr<QVMakeOrderController>(new QVMakeOrderController);
}

QVMakeOrderController::~QVMakeOrderController()
{
    // Ends the subscriptions made in bindViewModel, configCoupone, onCouponBtn and configOrder.
    m_bindings->dispose();
}

void QVMakeOrderController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    UI();
    bindUI();
    bindViewModel();
    trigger();
}

void QVMakeOrderController::UI()
{
    // The spinner starts visible, so bindUI disables the coupon button until configCoupone
    // receives the first count.
    if (auto spinner = activityView()) {
        spinner->setHidden(false);
        spinner->startAnimating();
    }
    registerTableviewSubView();
}

void QVMakeOrderController::registerTableviewSubView()
{
    auto table = makeOrderTableView();
    if (!table)
        return;
    // Header and footer views are registered under their class names, the identifiers
    // viewForHeaderInSection and viewForFooterInSection dequeue with.
    table->registerClassForHeaderFooterViewReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewHeaderFooterView> { return QVTableviewSeparateView::create(identifier); },
        std::string(QVTableviewSeparateView::staticClassName()));
    table->registerClassForHeaderFooterViewReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewHeaderFooterView> {
            return QVMakeOrderFooter::initWithReuseIdentifier(identifier);
        },
        std::string(QVMakeOrderFooter::staticClassName()));
    // The controller answers the table itself, so the section methods below read the view model's
    // bills directly.
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
}

void QVMakeOrderController::setCouponLoading(bool loading)
{
    // Keeps the coupon button disabled exactly while the spinner shows.
    if (auto spinner = activityView()) {
        spinner->setHidden(!loading);
        if (loading)
            spinner->startAnimating();
        else
            spinner->stopAnimating();
    }
    if (auto button = couponBtn())
        button->setEnabled(!loading);
}

void QVMakeOrderController::bindUI()
{
    auto button = couponBtn();
    if (!button)
        return;
    if (auto spinner = activityView())
        button->setEnabled(spinner->isHidden());
    std::weak_ptr<QVMakeOrderController> weak = self();
    button->addTarget(weak, [weak](ui::Control&) {
        if (auto me = weak.lock())
            me->onCouponBtn();
    }, ui::ControlEventTouchUpInside);
}

void QVMakeOrderController::bindViewModel()
{
    QVBaseViewController::bindViewModel();
    auto model = viewModel();
    if (!model)
        return;
    std::weak_ptr<QVMakeOrderController> weak = self();
    // The paid amount is set once here; nothing shown updates it if the model's total later
    // changes.
    if (auto label = totoalPriceLabel())
        label->setText(fnd::format("实付款:￥%@", QVHelper::stringDecimalNum(model->total())));
    // configOrder adds the commit button's target, and its error and result subscriptions are in
    // place before any submit can run.
    configOrder();

    if (auto button = editAddressBtn()) {
        button->addTarget(weak, [weak](ui::Control&) {
            auto me = weak.lock();
            if (!me || !me->viewModel())
                return;
            // The address screen is given the same address book model whose change signal is
            // watched below.
            auto book = QVBaseViewController::controllerWithViewModel(me->viewModel()->addressManagerViewModel(), "UserCenter",
                "QVAddressManagerController");
            if (auto navigation = me->navigationController(); navigation && book)
                navigation->pushViewController(book, true);
        }, ui::ControlEventTouchUpInside);
    }

    auto book = model->addressManagerViewModel();
    if (book) {
        // The HUD covers the address load; the value path and the error path both hide it, the
        // error path also showing a banner on this screen.
        kit::ProgressHUD::showHUDAddedTo(Toast::toastSuperView(), true);
        m_bindings->add(book->addresses()->execute(fnd::Value()).subscribe(
            [](const fnd::Value&) { hideHUDs(); },
            [weak](const fnd::Error&) {
                hideHUDs();
                if (auto me = weak.lock())
                    kit::BannerMessage::showNotificationInView(me->view(), "获取地址失败，请检查你的网络", std::nullopt,
                        kit::BannerMessage::Type::Error);
            },
            [] {}));
        // Each address change refills the three receiver labels from the current default address.
        m_bindings->add(book->addressChangeSignal().subscribeNext([weak](const fnd::Notification&) {
            if (auto me = weak.lock()) {
                me->configContacts();
                me->configTel();
                me->configAddress();
            }
        }));
    }
    // Filled now as well; without a default address the receiver label shows its prompt and the
    // phone and address stay blank.
    configContacts();
    configTel();
    configAddress();
    configCoupone();
}

void QVMakeOrderController::trigger()
{
    // Starts the coupon count request; the count handler set up in configCoupone listens on
    // couponRemindSignal.
    if (auto model = viewModel())
        model->couponRemindCommand()->execute(fnd::Value());
}

namespace {

// A null model, address book or default address each give null.
std::shared_ptr<QVAddressViewModel> defaultAddressOf(const QVMakeOrderViewModel* model)
{
    auto book = model ? model->addressManagerViewModel() : nullptr;
    return book ? book->defaultAddress() : nullptr;
}

}

std::shared_ptr<QVAddressViewModel> QVMakeOrderController::usableDefaultAddress() const
{
    auto address = defaultAddressOf(viewModel().get());
    // The order needs all three receiver fields non-empty; makeOrder dereferences them only after
    // this check.
    if (!address || !filled(address->contacts()) || !filled(address->tel()) || !filled(address->address()))
        return nullptr;
    return address;
}

void QVMakeOrderController::configContacts()
{
    auto address = defaultAddressOf(viewModel().get());
    if (auto label = contactsLabel())
        label->setText(fnd::format("收货人:%@", address && filled(address->contacts()) ? *address->contacts() : std::string("点击填写收货信息")));
}

void QVMakeOrderController::configTel()
{
    auto address = defaultAddressOf(viewModel().get());
    if (auto label = telLabel())
        label->setText(address ? address->tel().value_or(std::string()) : std::string());
}

void QVMakeOrderController::configAddress()
{
    auto address = defaultAddressOf(viewModel().get());
    if (auto label = addressLabel())
        label->setText(fnd::format("收货地址:%@", address ? address->address().value_or(std::string()) : std::string()));
}

void QVMakeOrderController::configCoupone()
{
    auto model = viewModel();
    if (!model)
        return;
    std::weak_ptr<QVMakeOrderController> weak = self();
    // Cases traced: null is ignored; -1 shows the retry text with the label visible; 0 hides the
    // label; any other value shows as N张可选. Every non-null value ends loading and re-enables the
    // button.
    m_bindings->add(model->couponRemindSignal().subscribeNext([weak](const fnd::Value& count) {
        auto me = weak.lock();
        if (!me || count.isNull())
            return;
        auto label = me->couponNumLabel();
        const bool failed = count.isNumber() && count.doubleValue() == -1;
        const bool none = count.isNumber() && count.doubleValue() == 0;
        if (label) {
            label->setText(failed ? std::string(RetryText) : fnd::format("  %@张可选  ", QVHelper::stringDecimalNum(count)));
            label->setHidden(none);
        }
        me->setCouponLoading(false);
    }));
}

void QVMakeOrderController::onCouponBtn()
{
    auto model = viewModel();
    if (!model)
        return;
    auto label = couponNumLabel();
    // A label reading the retry text means the last count failed, so a tap repeats the request and
    // blanks the label instead of opening the chooser.
    if (label && label->text() == RetryText) {
        label->setText(std::string());
        model->couponRemindCommand()->execute(fnd::Value());
        setCouponLoading(true);
        return;
    }
    // A fresh model of unused coupons with this order's amount set, so its loads follow
    // QVCouponViewModel's orderTotal rules: every load is a reload.
    auto coupons = QVCouponViewModel::create();
    coupons->setType(0);
    coupons->setOrderTotal(fnd::Value(model->total()));
    auto chooser = QVBaseViewController::controllerWithViewModel(coupons, "UserCenter", "QVCouponListController");
    if (chooser) {
        // style and selectedCoupon are set by key on the chooser, and the coupon model also gets
        // the current choice.
        fnd::setValueForKey(*chooser, "style", fnd::Value(1));
        fnd::setValueForKey(*chooser, "selectedCoupon", fnd::Value(m_selectedCoupon));
        chooser->setTitle("优惠券");
    }
    coupons->setSelectedCoupon(m_selectedCoupon);
    std::weak_ptr<QVMakeOrderController> weak = self();
    std::weak_ptr<QVMakeOrderViewModel> weakModel = model;
    // Each later assignment to the coupon model's choice sets the order's coupon id (null clears
    // it), the remembered coupon, the choice label and the table.
    m_bindings->add(coupons->selectedCouponSignal().subscribeNext([weak, weakModel](const std::shared_ptr<QVCouponDetailViewModel>& coupon) {
        if (auto order = weakModel.lock())
            order->setUserCouponId(coupon ? fnd::Value(coupon->couponId()) : fnd::Value());
        auto me = weak.lock();
        if (!me)
            return;
        me->m_selectedCoupon = coupon;
        if (auto access = me->couponAccessLabel())
            access->setText(coupon ? fnd::format("已选%@元优惠券", QVHelper::stringDecimalNum(coupon->minus())) : std::string(NoCouponText));
        if (auto table = me->makeOrderTableView())
            table->reloadData();
    }));
    if (auto navigation = navigationController(); navigation && chooser)
        navigation->pushViewController(chooser, true);
}

void QVMakeOrderController::configOrder()
{
    auto model = viewModel();
    if (!model)
        return;
    std::weak_ptr<QVMakeOrderController> weak = self();
    if (auto button = commitBtn()) {
        button->addTarget(weak, [weak](ui::Control&) {
            if (auto me = weak.lock())
                me->onCommitBtn();
        }, ui::ControlEventTouchUpInside);
    }
    auto command = model->makeOrder();
    // Every failed submit hides the HUD and shows the error's description in an alert.
    m_bindings->add(command->errors().subscribeNext([weak](const fnd::Error& error) {
        hideHUDs();
        auto me = weak.lock();
        if (!me)
            return;
        QVHelper::alertManagerWithTitle(std::string("下单失败, 请稍后重试"), error.localizedDescription(), "确定", std::nullopt, {}, {}, me);
        // On code 40703 the coupon choice is cleared from the order and the screen, and the count
        // is fetched again with the spinner showing and the count label blank until it arrives.
        if (error.code() == 40703) {
            if (auto model = me->viewModel()) {
                model->setUserCouponId(fnd::Value());
                me->m_selectedCoupon = nullptr;
                if (auto access = me->couponAccessLabel())
                    access->setText(std::string(NoCouponText));
                model->couponRemindCommand()->execute(fnd::Value());
                me->setCouponLoading(true);
                if (auto label = me->couponNumLabel())
                    label->setText(std::string());
            }
        }
    }));
    // concat flattens each execution's signal, so submitted gets the set of created supplier codes
    // from each successful submit.
    m_bindings->add(command->executionSignals().concat().subscribeNext([weak](const QVMakeOrderViewModel::OrderedLines& created) {
        hideHUDs();
        if (auto me = weak.lock())
            me->submitted(created);
    }));
}

void QVMakeOrderController::onCommitBtn()
{
    // A missing or incomplete default address stops the submit with a banner before any HUD is
    // shown.
    if (!usableDefaultAddress()) {
        kit::BannerMessage::showNotificationInView(view(), "请填写收货地址", std::nullopt, kit::BannerMessage::Type::Error);
        return;
    }
    makeOrder();
}

void QVMakeOrderController::makeOrder()
{
    auto model = viewModel();
    auto address = usableDefaultAddress();
    if (!model || !address)
        return;
    kit::ProgressHUD::showHUDAddedTo(Toast::toastSuperView(), true);
    // The receiver dictionary takes the three fields checked by usableDefaultAddress just above.
    auto receiver = fnd::Value::dictionary();
    receiver.set("receiveContactor", fnd::Value(*address->contacts()));
    receiver.set("receiveContactInfo", fnd::Value(*address->tel()));
    receiver.set("receiveAddress", fnd::Value(*address->address()));
    model->makeOrder()->execute(receiver);
}

void QVMakeOrderController::submitted(const QVMakeOrderViewModel::OrderedLines& created)
{
    auto model = viewModel();
    std::weak_ptr<QVMakeOrderController> weak = self();
    auto popToRoot = [weak] {
        if (auto me = weak.lock(); me && me->navigationController())
            me->navigationController()->popToRootViewController(true);
    };
    // Suppliers whose bills the server did not create keep their lines in the cart.
    std::string missing;
    if (model) {
        // Example: bills from suppliers A, B and C with only A's code in the result give B and C
        // joined by 、, each name falling back to the supplier code and then to empty; bills
        // without a header are skipped.
        for (auto& bill : model->orders()) {
            auto header = bill->orderMainViewModel();
            if (!header || created.count(header->agentCode().value_or(std::string())))
                continue;
            if (!missing.empty())
                missing += "、";
            missing += header->agentName().value_or(header->agentCode().value_or(std::string()));
        }
    }
    // Any missing supplier takes priority over the coupon message; closing the alert pops to root.
    if (!missing.empty()) {
        QVHelper::alertManagerWithTitle(std::string(PartialFailureTitle), missing, "确定", std::nullopt, popToRoot, {}, self());
        return;
    }
    // With a coupon chosen, the alert says its amount goes to the balance after approval when its
    // cash condition is "approval", and already otherwise.
    if (m_selectedCoupon) {
        const bool approval = m_selectedCoupon->cashCondition() == std::optional<std::string>("approval");
        auto message = fnd::format("您使用了一张%@元优惠券，优惠金额%@存到\"我的余额\"中", QVHelper::stringDecimalNum(m_selectedCoupon->minus()),
            std::string(approval ? "将在订单审核后" : "已"));
        QVHelper::alertManagerWithTitle(std::string("订单提交成功！"), message, "知道了", std::nullopt, popToRoot, {}, self());
        return;
    }
    // Without a coupon, success is a toast and the pop happens at once.
    Toast::show("下单成功");
    popToRoot();
}

std::ptrdiff_t QVMakeOrderController::numberOfSectionsInTableView(ui::TableView&)
{
    auto model = viewModel();
    // One section per bill; no model gives an empty table.
    return model ? std::ptrdiff_t(model->orders().size()) : 0;
}

std::shared_ptr<ui::TableViewCell> QVMakeOrderController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<QVDefaultCell>(
        table.dequeueReusableCellWithIdentifier(std::string(QVDefaultCell::staticClassName()), indexPath));
    auto model = viewModel();
    // An out-of-range section or a cell of another class is returned unfilled.
    if (cell && model && indexPath.section >= 0 && std::size_t(indexPath.section) < model->orders().size()) {
        auto header = model->orders()[std::size_t(indexPath.section)]->orderMainViewModel();
        if (auto label = cell->qvLabel())
            label->setText(header ? header->agentName().value_or(std::string()) : std::string());
    }
    return cell;
}

std::optional<double> QVMakeOrderController::heightForHeaderInSection(ui::TableView&, std::ptrdiff_t)
{
    // Every header grows to 30 while a coupon is chosen, although only section 0 shows hint text.
    return m_selectedCoupon ? 30.0 : 15.0;
}

std::shared_ptr<ui::View> QVMakeOrderController::viewForHeaderInSection(ui::TableView& table, std::ptrdiff_t section)
{
    auto header = std::dynamic_pointer_cast<QVTableviewSeparateView>(
        table.dequeueReusableHeaderFooterViewWithIdentifier(std::string(QVTableviewSeparateView::staticClassName())));
    if (!header)
        return header;
    header->contentView()->setBackgroundColor(C2());
    std::string text;
    if (m_selectedCoupon && section == 0)
        text = m_selectedCoupon->cashCondition() == std::optional<std::string>("approval") ? ApprovalHint : SubmitHint;
    if (auto label = header->msgLabel())
        label->setText(text);
    return header;
}

std::shared_ptr<ui::View> QVMakeOrderController::viewForFooterInSection(ui::TableView& table, std::ptrdiff_t section)
{
    auto footer = std::dynamic_pointer_cast<QVMakeOrderFooter>(
        table.dequeueReusableHeaderFooterViewWithIdentifier(std::string(QVMakeOrderFooter::staticClassName())));
    auto model = viewModel();
    // Each footer is bound to its section's bill header; an out-of-range section leaves it
    // unbound.
    if (footer && model && section >= 0 && std::size_t(section) < model->orders().size())
        footer->bindViewModel(model->orders()[std::size_t(section)]->orderMainViewModel());
    return footer;
}

void QVMakeOrderController::willDisplayHeaderView(ui::TableView&, ui::View& view, std::ptrdiff_t)
{
    // Only views of the platform header-footer class that have a text label are restyled.
    if (auto* header = dynamic_cast<ui::TableViewHeaderFooterView*>(&view); header && header->textLabel()) {
        header->textLabel()->setTextColor(C7());
        header->textLabel()->setFont(F2());
    }
}

void QVMakeOrderController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    // Deselected first so the row does not stay selected once the detail screen is popped.
    table.deselectRowAtIndexPath(indexPath, true);
    auto model = viewModel();
    if (!model || indexPath.section < 0 || std::size_t(indexPath.section) >= model->orders().size())
        return;
    // The detail screen gets the whole bill model of the tapped section, not only its header.
    auto detail = QVBaseViewController::controllerWithViewModel(model->orders()[std::size_t(indexPath.section)], "ShopCar",
        "QVMakeOrderDetailController");
    if (auto navigation = navigationController(); navigation && detail)
        navigation->pushViewController(detail, true);
}
