/*
 * Drives the account home screen: a table of static cells whose heights come from rowHeight, info
 * views for balance and coupons, order shortcut buttons, a badged message item, and an update row
 * that only shows after the version check reports a newer version. viewDidLoad sets up the views
 * and the table's data source and delegate, then binds; viewWillAppear refreshes the balance, the
 * version and the message state on every appearance. Subscriptions collect in m_bindings and are
 * disposed in the destructor, and every closure captures the controller weakly. The message-count
 * hooks live in one process-wide value set through setMessageCount.
 */
#include "account/QVSelfController.h"

#include "core/QVGlobalData.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/Properties.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "ui/QVMainRouter.h"

CM_DEFINE_CLASS(QVSelfController)

namespace {

// Shared by every instance; bindViewModel reads it at bind time, so a count set afterwards is not
// observed by a controller already bound.
QVSelfController::MessageCount& messageCount()
{
    static QVSelfController::MessageCount shared;
    return shared;
}

}

void QVSelfController::setMessageCount(MessageCount count)
{
    messageCount() = std::move(count);
}

std::shared_ptr<QVSelfController> QVSelfController::create()
{
    return std::shared_ptr<QVSelfController>(new QVSelfController);
}

QVSelfController::~QVSelfController()
{
    // Also ends the per-execution subscriptions that bindViewModel adds for the version check.
    m_bindings->dispose();
}

// Rows 2, 5 and 8 are fixed 15-point spacers. The update spacer shows only for an update cell
// taller than 10: a height of 44 gives spacer 10 and row 44, a height of 0 gives 0 and 0, which
// hides both rows. Unknown rows get 0.
double QVSelfController::rowHeight(std::ptrdiff_t row, double checkUpdateCellHeight)
{
    switch (row) {
    case UserRow: return 90;
    case FiguresRow: return 80;
    case 2: return 15;
    case AllOrdersRow: return 44;
    case OrderShortcutsRow: return 59;
    case 5: return 15;
    case SuppliersRow: return 44;
    case FavoritesRow: return 44;
    case 8: return 15;
    case HotLineRow: return 44;
    case UpdateSpacerRow: return checkUpdateCellHeight > 10 ? 10 : 0;
    case UpdateRow: return checkUpdateCellHeight;
    default: return 0;
    }
}

void QVSelfController::setCheckUpdateCellHeight(double height)
{
    m_checkUpdateCellHeight = height;
}

void QVSelfController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    if (!viewModel())
        setViewModel(QVSelfViewModel::create());

    if (auto label = shopNameLabel())
        label->setText(QVGlobalData::sharedObj()->userName().value_or(""));
    if (auto money = moneyView())
        money->setTitle("我的余额");
    if (auto coupon = couponView())
        coupon->setTitle("优惠券");
    // Starts with the update row hidden until the version check reports a newer version.
    m_checkUpdateCellHeight = 0;
    // Must exist before bindViewModel, which uses m_msgBarItem without a null check.
    m_msgBarItem = QVBadgeBarItem::badgeBarItem();
    m_msgBarItem->setIconImage(gfx::Image::named("msgIcon"));
    m_msgBarItem->setBadgeHaveBorder(true);
    navigationItem()->setRightBarButtonItem(m_msgBarItem);
    if (auto navigation = navigationController())
        navigation->navigationBar()->setTranslucent(false);

    if (auto table = tableView()) {
        // The controller is its own data source and delegate, so it must already be owned by a
        // shared_ptr here.
        auto self = std::static_pointer_cast<QVSelfController>(shared_from_this());
        table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    }
    bindViewModel();
}

void QVSelfController::bindViewModel()
{
    QVBaseViewController::bindViewModel();
    auto model = viewModel();
    // Without a model nothing is bound, including the message item's command.
    if (!model)
        return;
    std::weak_ptr<QVSelfController> weak = std::static_pointer_cast<QVSelfController>(shared_from_this());

    if (auto money = moneyView()) {
        std::weak_ptr<QVInfoView> view = money;
        m_bindings->add(model->balanceSignal().subscribeNext([view](const std::optional<std::string>& balance) {
            if (auto v = view.lock())
                v->setMsg(balance.value_or(""));
        }));
        m_bindings->add(model->haveNewBalanceSignal().subscribeNext([view](bool news) {
            if (auto v = view.lock())
                v->setHaveNewMsg(news);
        }));
        // The info view reports taps as value changes; the balance is marked as read before the
        // balance screen is pushed.
        money->addTarget(weak, [weak](ui::Control&) {
            auto self = weak.lock();
            if (!self || !self->viewModel())
                return;
            self->viewModel()->readNewBalance();
            self->push(QVMainRouter::initVCWithIdentifier("QVBalanceController", "UserCenter"));
        }, ui::ControlEventValueChanged);
    }
    if (auto coupon = couponView()) {
        std::weak_ptr<QVInfoView> view = coupon;
        m_bindings->add(model->couponSignal().subscribeNext([view](const std::optional<std::string>& count) {
            if (auto v = view.lock())
                v->setMsg(count.value_or(""));
        }));
        m_bindings->add(model->haveNewCouponSignal().subscribeNext([view](bool news) {
            if (auto v = view.lock())
                v->setHaveNewMsg(news);
        }));
        coupon->addTarget(weak, [weak](ui::Control&) {
            auto self = weak.lock();
            if (!self || !self->viewModel())
                return;
            self->viewModel()->readNewCoupon();
            self->push(QVBaseViewController::controllerWithViewModel(nullptr, "UserCenter", "QVCouponController"));
        }, ui::ControlEventValueChanged);
    }

    // Each shortcut opens the order list filtered by its type; outlets that are not connected are
    // skipped.
    const std::pair<std::shared_ptr<ui::Button>, const char*> shortcuts[] = {
        { waitForCheckBtn(), "waitCheck" },
        { waitForReciveBtn(), "checked" },
        { completeBtn(), "finish" },
    };
    for (auto& [button, type] : shortcuts) {
        if (!button)
            continue;
        // Copied into a std::string so the closure owns the text.
        std::string orderType = type;
        button->addTarget(weak, [weak, orderType](ui::Control&) {
            if (auto self = weak.lock())
                self->pushOrderList(orderType);
        }, ui::ControlEventTouchUpInside);
    }

    auto& messages = messageCount();
    // haveMsg is an optional hook: the badge is bound only when one has been set.
    if (messages.haveMsg) {
        std::weak_ptr<QVBadgeBarItem> item = m_msgBarItem;
        m_bindings->add(messages.haveMsg().subscribeNext([item](bool have) {
            if (auto i = item.lock())
                i->setHaveBadge(have);
        }));
    }
    // The push is deferred until the command executes; the signal sends 0 even when the controller
    // is gone or the class cannot be created.
    m_msgBarItem->setRac_command(rx::Command<>::create([weak](const fnd::Value&) {
        return rx::Signal<fnd::Value>::defer([weak] {
            if (auto self = weak.lock()) {
                if (auto list = fnd::ClassRegistry::shared().create<ui::ViewController>("QVMsgListController")) {
                    list->setTitle("消息");
                    self->push(list, true);
                }
            }
            return rx::Signal<fnd::Value>::just(fnd::Value(0));
        });
    }));

    // executionSignals sends one inner signal per run of the version check; each inner
    // subscription is added to m_bindings. A newer version sets the update cell to
    // UpdateRowHeight, anything else to 0, and the table reloads to apply the new heights.
    m_bindings->add(model->checkVersionCommand()->executionSignals().subscribeNext([weak](const rx::Signal<bool>& execution) {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_bindings->add(execution.subscribeNext([weak](bool newer) {
            auto self = weak.lock();
            if (!self)
                return;
            self->setCheckUpdateCellHeight(newer ? UpdateRowHeight : 0);
            if (auto table = self->tableView())
                table->reloadData();
        }));
    }));
}

void QVSelfController::viewWillAppear(bool animated)
{
    QVBaseViewController::viewWillAppear(animated);
    refresh();
    checkIfHaveNewVersion();
    checkIfHaveMsg();
}

void QVSelfController::refresh()
{
    // Skipped while the command reports itself disabled, and when there is no model.
    if (auto model = viewModel(); model && model->refreshBalance()->isEnabled())
        model->refreshBalance()->execute();
}

void QVSelfController::checkIfHaveNewVersion()
{
    if (auto model = viewModel(); model && model->checkVersionCommand()->isEnabled())
        model->checkVersionCommand()->execute();
}

void QVSelfController::checkIfHaveMsg()
{
    // The check hook may be empty, in which case nothing happens.
    if (auto& check = messageCount().check)
        check();
}

void QVSelfController::push(const std::shared_ptr<ui::ViewController>& controller, bool hidesBottomBar)
{
    auto navigation = navigationController();
    // Quietly does nothing when the controller could not be made or there is no navigation
    // controller.
    if (!controller || !navigation)
        return;
    if (hidesBottomBar)
        controller->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(controller, true);
}

void QVSelfController::pushOrderList(const std::string& type)
{
    auto list = QVBaseViewController::controllerWithViewModel(nullptr, "UserCenter", "QVOrderListContainer");
    if (!list)
        return;
    // Set by key before the push, so the list has its type when it loads.
    fnd::setValueForKey(*list, "oriType", fnd::Value(type));
    push(list);
}

std::ptrdiff_t QVSelfController::numberOfRowsInSection(ui::TableView&, std::ptrdiff_t)
{
    // Every section reports all the static cells.
    return std::ptrdiff_t(m_staticCells.size());
}

std::shared_ptr<ui::TableViewCell> QVSelfController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // A row outside the static cells yields no cell.
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= m_staticCells.size())
        return nullptr;
    return m_staticCells[std::size_t(indexPath.row)];
}

std::optional<double> QVSelfController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // Routed through rowHeight so the update rows collapse while no update is known.
    return rowHeight(indexPath.row, m_checkUpdateCellHeight);
}

void QVSelfController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    switch (indexPath.row) {
    case UserRow:
        push(QVBaseViewController::controllerWithViewModel(nullptr, "UserCenter", "QVSettingController"));
        break;
    case AllOrdersRow:
        pushOrderList("all");
        break;
    case SuppliersRow:
        push(QVMainRouter::initVCWithIdentifier("QVSupplierListController", "UserCenter"), true);
        break;
    case FavoritesRow:
        push(QVMainRouter::initVCWithIdentifier("QVFavoritesGoodsesController", "Product"), true);
        break;
    case HotLineRow:
        // The platform asks before it dials.
        ui::Application::sharedApplication()->openURL(HotLineURL);
        break;
    case UpdateRow:
        // Taps only act while the update row is visible.
        if (m_checkUpdateCellHeight > 0)
            ui::Application::sharedApplication()->openURL(QVMainRouter::storePageURL());
        break;
    default:
        break;
    }
}
