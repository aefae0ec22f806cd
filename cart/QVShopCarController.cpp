/*
 * Drives the cart screen. viewDidLoad picks a view model: the one already set, else the
 * shared-cart provider's, else a new one. It then builds the table helper, pull-to-refresh, the
 * empty and reload notices and the spinner, and subscribes to the view model. The mode lives only
 * in the bar button's title, read by isEditState and written by setEditMode. Selection changes
 * arrive by notification, while loads, deletes and totals arrive through signals. Every callback
 * holds the controller weakly and sits in m_bindings, which the destructor disposes along with the
 * notification observer.
 */
#include "cart/QVShopCarController.h"

#include "platform/foundation/StringUtils.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/NavigationController.h"
#include "ui/ProgressSpinner.h"
#include "ui/QVHelper.h"
#include "ui/QVIBButton.h"
#include "ui/Toast.h"

CM_DEFINE_CLASS(QVShopCarController)

namespace {

QVShopCarController::SharedCart& sharedCart()
{
    // Function-local static, created on first use; an empty function means no shared cart is
    // available.
    static QVShopCarController::SharedCart provider;
    return provider;
}

}

void QVShopCarController::setSharedCart(SharedCart provider)
{
    sharedCart() = std::move(provider);
}

std::shared_ptr<QVShopCarController> QVShopCarController::create()
{
    // Built with new because the constructor is protected.
    return std::shared_ptr<QVShopCarController>(new QVShopCarController);
}

QVShopCarController::~QVShopCarController()
{
    m_bindings->dispose();
    // The observer is removed only if whenSelectedStateChanged registered one.
    if (m_observing)
        fnd::NotificationCenter::defaultCenter().removeObserver(m_selectionObserver);
}

bool QVShopCarController::isEditState() const
{
    auto button = barBtn();
    // With no bar button the screen counts as pay mode. Any title other than EditTitle, DoneTitle
    // included, counts as edit mode.
    return button && button->title() != EditTitle;
}

std::shared_ptr<ui::NavigationController> QVShopCarController::shopCarNavigationController() const
{
    // navigationController is called on a non-const this, hence the cast.
    return const_cast<QVShopCarController*>(this)->navigationController();
}

bool QVShopCarController::cartIsEmpty() const
{
    auto model = viewModel();
    return !model || model->agents().empty();
}

void QVShopCarController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    if (!viewModel()) {
        // A null from the provider still falls back to a fresh cart, so viewModel is non-null for
        // the rest of setup.
        auto cart = sharedCart() ? sharedCart()() : nullptr;
        setViewModel(cart ? cart : QVShopCarViewModel::create());
    }
    // UI must run first, because the load callbacks in bindUI use the refresh and progress views
    // that it creates.
    UI();
    bindUI();
    bindViewModel();
}

void QVShopCarController::UI()
{
    if (auto top = topConstraint())
        top->setConstant(0);
    makeTableView();
    makeRefreshView();
    makeNoticeView();
    makeProcessView();
}

void QVShopCarController::makeTableView()
{
    m_tableViewDataSourceAndDelegate = QVShopCarTableViewDataSourceAndDelegate::initWithTableView(shopCarTableView(), viewModel());
    // The controller answers the helper's queries for isEditState and shopCarNavigationController.
    m_tableViewDataSourceAndDelegate->setDelegate(std::static_pointer_cast<QVShopCarTableViewDataSourceAndDelegatePro>(self()));
}

void QVShopCarController::makeRefreshView()
{
    auto table = shopCarTableView();
    if (!table)
        return;
    std::weak_ptr<QVShopCarController> weak = self();
    m_refreshView = QVHelper::createBuleCarRefreshView(table, view()->bounds().width(), [weak](const std::shared_ptr<QVRefreshView>&) {
        // Pulling to refresh reruns loadShopCar, and the load handlers end the refresh animation.
        if (auto me = weak.lock(); me && me->viewModel())
            me->viewModel()->loadShopCar()->execute(fnd::Value());
    });
    m_refreshView->setBackgroundColor(view()->backgroundColor());
}

void QVShopCarController::makeNoticeView()
{
    if (auto empty = emptyView()) {
        QVHelper::createEmptyView(empty, "EmptyCar", "购物车是空的哦");
        empty->setHidden(true);
    }
    if (auto reload = reloadView()) {
        auto button = QVHelper::createReloadViewOnSuperView(reload, "signal", "网络异常，重新加载试试吧!");
        // The reload button runs the same load command as pull-to-refresh.
        if (button && viewModel())
            button->setCommand(viewModel()->loadShopCar(), fnd::Value());
        reload->setHidden(true);
    }
}

void QVShopCarController::makeProcessView()
{
    m_progressView = addSpinnerFillingBox(progressContainer());
}

void QVShopCarController::bindUI()
{
    whenCarEmpty();
    whenLoadShopCar();
    whenViewEvent();
    whenSelectedStateChanged();
    whenShopCarProductChanged();
}

void QVShopCarController::reloadTable()
{
    if (auto table = shopCarTableView())
        table->reloadData();
}

void QVShopCarController::refreshEmptyState()
{
    auto model = viewModel();
    if (!model)
        return;
    // Only a successful load counts. After a failed load with no agents, the pay panel stays shown
    // and the empty notice stays hidden.
    const bool emptyAfterLoad = model->loadShopCarSucc() && model->agents().empty();
    if (auto panel = payPanel())
        panel->setHidden(emptyAfterLoad);
    if (auto empty = emptyView()) {
        if (emptyAfterLoad) {
            // Animates only from hidden, so repeated signals do not replay the animation.
            if (empty->isHidden())
                QVHelper::animateShowingView(empty);
        } else {
            empty->setHidden(true);
        }
    }
}

void QVShopCarController::setEditMode(bool edit)
{
    if (auto button = barBtn())
        button->setTitle(edit ? DoneTitle : EditTitle);
    // Only the delete panel toggles; the pay panel keeps whatever state refreshEmptyState left it
    // in.
    if (auto panel = delPanel())
        panel->setHidden(!edit);
}

void QVShopCarController::whenCarEmpty()
{
    auto model = viewModel();
    if (!model)
        return;
    std::weak_ptr<QVShopCarController> weak = self();
    // The loaded flag is set right after the tree, so each load's end looks again (whenLoadShopCar).
    m_bindings->add(model->agentsSignal().subscribeNext([weak](const QVShopCarAgentList&) {
        if (auto me = weak.lock())
            me->refreshEmptyState();
    }));
    auto notEmpty = model->agentsSignal().map([](const QVShopCarAgentList& agents) { return !agents.empty(); });
    // The command is enabled only while the latest agents list is non-empty. It switches pay mode
    // to edit mode, or edit mode back to pay mode while saving through updateProduct. It then
    // reloads and completes at once with an empty signal.
    m_barCommand = rx::Command<>::create(notEmpty, [weak](const fnd::Value&) {
        if (auto me = weak.lock()) {
            if (!me->isEditState()) {
                me->setEditMode(true);
            } else {
                me->setEditMode(false);
                if (auto cart = me->viewModel())
                    cart->updateProduct()->execute(fnd::Value());
            }
            me->reloadTable();
        }
        return rx::Signal<fnd::Value>::empty();
    });
    if (auto button = barBtn())
        button->setCommand(m_barCommand);
}

void QVShopCarController::whenLoadShopCar()
{
    auto model = viewModel();
    if (!model)
        return;
    std::weak_ptr<QVShopCarController> weak = self();
    auto command = model->loadShopCar();
    // concat flattens each execution's inner signal, so this runs for each value a load delivers.
    m_bindings->add(command->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        auto me = weak.lock();
        if (!me)
            return;
        if (me->m_refreshView)
            me->m_refreshView->endRefreshing();
        if (me->m_progressView)
            me->m_progressView->stopAnimating();
        if (auto reload = me->reloadView())
            reload->setHidden(true);
        if (auto empty = me->emptyView()) {
            // refreshEmptyState, which runs right after, has the final say: it hides the notice
            // unless loadShopCarSucc is also set.
            if (me->cartIsEmpty()) {
                if (empty->isHidden())
                    QVHelper::animateShowingView(empty);
            } else {
                empty->setHidden(true);
            }
        }
        me->refreshEmptyState();
        me->reloadTable();
    }));
    m_bindings->add(command->errors().subscribeNext([weak](const fnd::Error& error) {
        auto me = weak.lock();
        if (!me)
            return;
        if (me->m_refreshView)
            me->m_refreshView->endRefreshing();
        if (me->m_progressView)
            me->m_progressView->stopAnimating();
        me->refreshEmptyState();
        me->reloadTable();
        // After an error the reload view and a banner with the error text appear, and the table
        // keeps the lines it already had.
        if (auto reload = me->reloadView())
            QVHelper::animateShowingView(reload);
        kit::BannerMessage::showNotificationInView(me->view(), error.localizedDescription(), std::nullopt, kit::BannerMessage::Type::Error);
    }));
}

void QVShopCarController::whenViewEvent()
{
    // The appear and disappear handlers check this flag, so they do nothing until bindUI has run.
    m_viewEventsBound = true;
}

void QVShopCarController::viewWillAppear(bool animated)
{
    QVBaseViewController::viewWillAppear(animated);
    // Loads only when the cart is empty, so returning to a filled cart keeps its lines and
    // selection without a reload.
    if (!m_viewEventsBound || !cartIsEmpty())
        return;
    if (m_progressView)
        m_progressView->startAnimating();
    if (auto empty = emptyView())
        empty->setHidden(true);
    if (auto reload = reloadView())
        reload->setHidden(true);
    if (auto model = viewModel())
        model->loadShopCar()->execute(fnd::Value());
}

void QVShopCarController::viewWillDisappear(bool animated)
{
    QVBaseViewController::viewWillDisappear(animated);
    if (!m_viewEventsBound)
        return;
    // Every disappearance saves the cart, whether or not anything changed.
    if (auto model = viewModel())
        model->updateProduct()->execute(fnd::Value());
}

void QVShopCarController::syncSelectAllButtons()
{
    auto model = viewModel();
    if (!model)
        return;
    if (auto button = selectedAllToDelBtn())
        button->setSelected(model->allSelectedToDel());
    if (auto button = selectedAllToPayBtn())
        button->setSelected(model->allSelectedToPay());
}

void QVShopCarController::whenSelectedStateChanged()
{
    std::weak_ptr<QVShopCarController> weak = self();
    m_selectionObserver = fnd::NotificationCenter::defaultCenter().addObserverForName(kShopCarProductSelectStateChangeNotification, {},
        [weak](const fnd::Notification& notification) {
            auto me = weak.lock();
            if (!me)
                return;
            const fnd::Value& style = notification.userInfo[kShopCarStyleKey];
            // The style may arrive as a bool or a number, and anything else counts as false. The
            // table reloads only for a change in the current mode's style: true in pay mode, false
            // in edit mode. The select-all buttons are synced either way.
            const bool pay = style.isBool() ? style.boolValue() : style.isNumber() && style.doubleValue() != 0;
            if (pay == !me->isEditState())
                me->reloadTable();
            me->syncSelectAllButtons();
        });
    m_observing = true;
}

void QVShopCarController::whenShopCarProductChanged()
{
    auto model = viewModel();
    if (!model)
        return;
    std::weak_ptr<QVShopCarController> weak = self();
    m_bindings->add(model->totalPriceSignal().subscribeNext([weak](double total) {
        if (auto me = weak.lock(); me && me->totalPriceLabel())
            me->totalPriceLabel()->setText(fnd::format(TotalFormat, QVHelper::stringDecimalNum(total)));
    }));
    m_bindings->add(model->agentsSignal().subscribeNext([weak](const QVShopCarAgentList& agents) {
        auto me = weak.lock();
        if (!me)
            return;
        // Emptying the cart while editing returns to pay mode rather than reloading, and
        // setEditMode hides the delete panel.
        if (agents.empty() && me->isEditState())
            me->setEditMode(false);
        else
            me->reloadTable();
        me->syncSelectAllButtons();
    }));
}

void QVShopCarController::bindViewModel()
{
    QVBaseViewController::bindViewModel();
    bindDel();
    bindPay();
}

void QVShopCarController::bindDel()
{
    auto model = viewModel();
    if (!model)
        return;
    std::weak_ptr<QVShopCarController> weak = self();
    auto notEmpty = model->agentsSignal().map([](const QVShopCarAgentList& agents) { return !agents.empty(); });
    if (auto button = selectedAllToDelBtn()) {
        // The initial state is set from the view model, since the command only updates the button
        // when it is tapped.
        button->setSelected(model->allSelectedToDel());
        std::weak_ptr<ui::Button> weakButton = button;
        // The button is captured weakly. Its new selected state is passed on, and false selects
        // the delete style.
        m_selectAllToDelCommand = rx::Command<>::create(notEmpty, [weak, weakButton](const fnd::Value&) {
            auto me = weak.lock();
            auto b = weakButton.lock();
            if (me && b && me->viewModel()) {
                b->setSelected(!b->isSelected());
                me->viewModel()->refreshAllSelectedState(b->isSelected(), false);
            }
            return rx::Signal<fnd::Value>::empty();
        });
        button->setCommand(m_selectAllToDelCommand, fnd::Value());
    }
    auto command = model->delProduct();
    m_bindings->add(command->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        auto me = weak.lock();
        if (!me)
            return;
        // Hides the HUD that the confirm action in onDelBtn showed.
        kit::ProgressHUD::hideHUDForView(me->view(), true);
        me->reloadTable();
        Toast::show("删除成功");
    }));
    m_bindings->add(command->errors().subscribeNext([weak](const fnd::Error& error) {
        auto me = weak.lock();
        if (!me)
            return;
        kit::ProgressHUD::hideHUDForView(me->view(), true);
        QVHelper::alertManagerWithTitle(std::string("删除失败"), error.localizedDescription(), "确定", std::nullopt, {}, {}, me);
    }));
    if (auto button = delBtn()) {
        button->addTarget(weak, [weak](ui::Control&) {
            if (auto me = weak.lock())
                me->onDelBtn();
        }, ui::ControlEventTouchUpInside);
    }
}

void QVShopCarController::onDelBtn()
{
    auto model = viewModel();
    if (!model)
        return;
    // Passes !isEditState() as the style, the same mapping the selection notification uses: true
    // in pay mode.
    auto indexPaths = model->selectedIndexPathesOfStyle(!isEditState());
    if (indexPaths.empty()) {
        kit::BannerMessage::showNotificationInView(view(), "请选择要删除的商品", std::nullopt, kit::BannerMessage::Type::Warning);
        return;
    }
    std::weak_ptr<QVShopCarController> weak = self();
    // indexPaths is captured by value, so confirming deletes the selection as it was when the
    // alert opened.
    QVHelper::alertManagerWithTitle(std::string("确定删除商品"), std::nullopt, "确定", std::string("取消"),
        [weak, indexPaths] {
            auto me = weak.lock();
            if (!me || !me->viewModel())
                return;
            kit::ProgressHUD::showHUDAddedTo(me->view(), true);
            me->viewModel()->delProduct()->execute(indexPaths);
        },
        {}, self());
}

void QVShopCarController::bindPay()
{
    auto model = viewModel();
    if (!model)
        return;
    std::weak_ptr<QVShopCarController> weak = self();
    auto notEmpty = model->agentsSignal().map([](const QVShopCarAgentList& agents) { return !agents.empty(); });
    if (auto button = selectedAllToPayBtn()) {
        button->setSelected(model->allSelectedToPay());
        std::weak_ptr<ui::Button> weakButton = button;
        m_selectAllToPayCommand = rx::Command<>::create(notEmpty, [weak, weakButton](const fnd::Value&) {
            auto me = weak.lock();
            auto b = weakButton.lock();
            if (me && b && me->viewModel()) {
                b->setSelected(!b->isSelected());
                // true here refreshes the pay-style selection.
                me->viewModel()->refreshAllSelectedState(b->isSelected(), true);
            }
            return rx::Signal<fnd::Value>::empty();
        });
        button->setCommand(m_selectAllToPayCommand, fnd::Value());
    }
    if (auto button = payBtn()) {
        button->addTarget(weak, [weak](ui::Control&) {
            if (auto me = weak.lock())
                me->onPayBtn();
        }, ui::ControlEventTouchUpInside);
    }
}

void QVShopCarController::onPayBtn()
{
    auto model = viewModel();
    if (!model)
        return;
    // A null order means nothing to order and stops here with an alert. The checks below then run
    // in a fixed order, and the first that fails shows its toast and stops.
    auto order = model->makeOrder();
    if (!order) {
        QVHelper::alertManagerWithTitle(std::string("没有选择任何商品"), std::string("请选择商品"), "确定", std::nullopt, {}, {}, self());
        return;
    }
    if (order->haveDisableProduct()) {
        Toast::error("存在已下架商品，请先删除");
        return;
    }
    if (order->haveIllegalProduct()) {
        Toast::error("存在无效活动商品，请先删除");
        return;
    }
    if (order->haveIllegalOrder()) {
        Toast::error("您有订单未达到配送条件！");
        return;
    }
    // A non-empty gifts list routes to the gift chooser first. Both scenes come from "ShopCar" and
    // take the order as their view model.
    const char* identifier = order->gifts().empty() ? "QVMakeOrderController" : "QVSelectGiftsController";
    auto next = QVBaseViewController::controllerWithViewModel(order, "ShopCar", identifier);
    if (auto navigation = navigationController(); navigation && next)
        navigation->pushViewController(next, true);
}
