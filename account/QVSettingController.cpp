/*
 * Runs the settings page. viewDidLoad zeroes the table's top and bottom constraints, makes a
 * settings model when none was handed in, and fills the version label. It then wires the logout
 * button, makes the page the table's data source and delegate, and binds. Binding routes a
 * finished logout to the login screen, reloads the table on every change of the approval state or
 * the store name, starts the store-info request and listens for the store-name notice. Rows are
 * the model's settingData sections of titles: section 0 opens editors, section 1 holds the
 * approval row. Every subscription lives in m_bindings until the destructor.
 */
#include "account/QVSettingController.h"

#include "account/QVRegisterViewModel.h"
#include "account/QVSettingInfoCell.h"
#include "account/QVShopEditInfoController.h"
#include "core/QVGlobalData.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/NavigationController.h"
#include "scriptbundle/RNFilesManager.h"
#include "ui/AlertViewManager.h"
#include "ui/QVMainRouter.h"
#include "ui/UIColor+TRBK.h"

CM_DEFINE_CLASS(QVSettingController)

std::shared_ptr<QVSettingController> QVSettingController::create()
{
    return std::shared_ptr<QVSettingController>(new QVSettingController);
}

QVSettingController::~QVSettingController()
{
    // Disposing ends every subscription, inner ones included, so no closure runs against a page
    // that is going away. The notice observer is removed only when binding added one.
    m_bindings->dispose();
    if (m_shopInfoObserver)
        fnd::NotificationCenter::defaultCenter().removeObserver(m_shopInfoObserver);
}

std::string QVSettingController::versionText()
{
    // A text "bundleV" is taken as is, and any other non-null value as its dump; null leaves it
    // empty. For example, bundleV "12" with isBuiltIn true and app version 2.3 gives "APP:2.3
    // RN:12(In)".
    auto config = RNFilesManager::defaultManager()->currentBundleConfig();
    const fnd::Value& bundle = config["bundleV"];
    std::string bundleVersion;
    if (auto text = bundle.asString())
        bundleVersion = *text;
    else if (!bundle.isNull())
        bundleVersion = bundle.dump();
    const bool builtIn = config["isBuiltIn"].boolValue();
    return "APP:" + QVGlobalData::sharedObj()->version() + " RN:" + bundleVersion + "(" + (builtIn ? "In" : "Out") + ")";
}

void QVSettingController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // Both constraints are optional; when set, they pin the table flush to the top and the bottom.
    if (m_tableTopCons)
        m_tableTopCons->setConstant(0);
    if (m_tableBottomCons)
        m_tableBottomCons->setConstant(0);
    // A model handed in before loading is kept; otherwise each load makes a fresh one.
    if (!viewModel())
        setViewModel(QVUserSettingViewModel::create());

    if (auto label = versionLabel())
        label->setText(versionText());
    // The button keeps its action for as long as it lives, so the page is captured weakly.
    std::weak_ptr<QVSettingController> weak = std::static_pointer_cast<QVSettingController>(shared_from_this());
    if (auto quit = quitBtn()) {
        quit->addTarget(weak, [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->onQuitAction();
        }, ui::ControlEventTouchUpInside);
    }
    if (auto table = settingTableView()) {
        table->registerClassForCellReuseIdentifier([](const std::string&) { return QVSettingInfoCell::create(); },
            QVSettingInfoCell::ReuseIdentifier);
        // The same object is handed to the table twice, once through each interface the table
        // needs.
        auto self = std::static_pointer_cast<QVSettingController>(shared_from_this());
        table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    }
    // Runs after the model is settled, so binding always sees it.
    bindViewModel();
}

void QVSettingController::bindViewModel()
{
    QVBaseViewController::bindViewModel();
    auto model = viewModel();
    if (!model)
        return;
    std::weak_ptr<QVSettingController> weak = std::static_pointer_cast<QVSettingController>(shared_from_this());

    // executionSignals sends one inner Signal for each run of the logout command. Values and
    // errors are ignored, so a failed logout stays on this page. Only completion hides the view's
    // HUDs and switches to the login storyboard.
    m_bindings->add(model->quit()->executionSignals().subscribeNext([weak](const rx::Signal<fnd::Value>& execution) {
        auto self = weak.lock();
        if (!self)
            return;
        // The inner subscription also joins m_bindings, so it ends with the page.
        self->m_bindings->add(execution.subscribe([](const fnd::Value&) { }, [](const fnd::Error&) { }, [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            kit::ProgressHUD::hideAllHUDsForView(self->view(), true);
            QVMainRouter::shareObject()->toLoginRegisterStoryBoard();
        }));
    }));

    // Without an approval model, both reloads and the store-info request are skipped.
    auto checking = model->shopCheckingViewModel();
    if (checking) {
        // Either change reloads the whole table: the name shows in row 0 of section 0 and the
        // state in section 1.
        m_bindings->add(checking->statusSignal().subscribeNext([weak](const std::optional<std::string>&) {
            if (auto self = weak.lock())
                self->reloadTable();
        }));
        m_bindings->add(checking->shopNameSignal().subscribeNext([weak](const std::string&) {
            if (auto self = weak.lock())
                self->reloadTable();
        }));
        // Started once per binding; its results reach the table through the two subscriptions
        // above.
        checking->shopInfoCommand()->execute();
    }

    // The notice comes from a script: the model takes "shopTitle" only when it is a text.
    m_shopInfoObserver = fnd::NotificationCenter::defaultCenter().addObserverForName(kReactNativeShopInfoChange, {},
        [weak](const fnd::Notification& notification) {
            // If the page or its model is already gone, the notice is dropped.
            auto self = weak.lock();
            if (auto model = self ? self->viewModel() : nullptr)
                model->applyShopInfoChange(notification);
        });
}

void QVSettingController::reloadTable()
{
    if (auto table = settingTableView())
        table->reloadData();
}

void QVSettingController::onQuitAction()
{
    // The alert's action holds the model weakly, so an alert still on screen doesn't keep it
    // alive.
    std::weak_ptr<QVUserSettingViewModel> weakModel = viewModel();
    auto alert = AlertViewManager::initAsAlertWithTitle(std::string("确定退出登录?"), std::nullopt);
    alert->addAction(AlertAction::actionWithTitle("取消", ui::AlertActionStyle::Cancel));
    alert->addAction(AlertAction::actionWithTitle("确定", ui::AlertActionStyle::Default, [weakModel](const std::shared_ptr<AlertAction>&) {
        if (auto model = weakModel.lock())
            model->quit()->execute();
    }));
    alert->showInController(sharedController());
}

std::ptrdiff_t QVSettingController::numberOfSectionsInTableView(ui::TableView&)
{
    auto model = viewModel();
    // One section per list of titles in settingData; no model means an empty table.
    return model ? std::ptrdiff_t(model->settingData().size()) : 0;
}

std::ptrdiff_t QVSettingController::numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section)
{
    auto model = viewModel();
    // Sections outside settingData, or any section without a model, report no rows.
    if (!model || section < 0 || std::size_t(section) >= model->settingData().size())
        return 0;
    return std::ptrdiff_t(model->settingData()[std::size_t(section)].size());
}

std::shared_ptr<ui::TableViewCell> QVSettingController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    // The cell class was registered in viewDidLoad. A missing model returns the cell without
    // filling it.
    auto cell = std::dynamic_pointer_cast<QVSettingInfoCell>(
        table.dequeueReusableCellWithIdentifier(QVSettingInfoCell::ReuseIdentifier, indexPath));
    auto model = viewModel();
    if (!cell || !model)
        return cell;
    // Indexes settingData with no bounds check; the table asks only for rows the two count methods
    // reported.
    auto& titles = model->settingData()[std::size_t(indexPath.section)];
    cell->settingNameLabel()->setText(titles[std::size_t(indexPath.row)]);
    auto checking = model->shopCheckingViewModel();
    // Every cell is rebound on each use, so a reused approval cell loses its state in another
    // section. Only section 1 gets the approval model.
    cell->bindViewModel(indexPath.section == 1 ? std::static_pointer_cast<QVBaseViewModel>(checking) : nullptr);
    // Writes the store name over the empty value that bindViewModel(nullptr) left in this row.
    if (indexPath.section == 0 && indexPath.row == 0 && checking)
        cell->infoLabel()->setText(checking->shopName());
    return cell;
}

std::optional<double> QVSettingController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return RowHeight;
}

std::optional<double> QVSettingController::heightForHeaderInSection(ui::TableView&, std::ptrdiff_t)
{
    return HeaderHeight;
}

std::shared_ptr<ui::View> QVSettingController::viewForHeaderInSection(ui::TableView& table, std::ptrdiff_t)
{
    // As wide as the table and HeaderHeight tall, filled with colour C1.
    auto header = ui::View::create({ 0, 0, table.bounds().width(), HeaderHeight });
    header->setBackgroundColor(C1());
    return header;
}

void QVSettingController::push(const std::shared_ptr<ui::ViewController>& controller)
{
    auto navigation = navigationController();
    // Nothing happens without a controller or without a navigation stack.
    if (controller && navigation)
        navigation->pushViewController(controller, true);
}

void QVSettingController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    // Deselects first, so the highlight fades even when no action follows.
    table.deselectRowAtIndexPath(indexPath, true);
    auto model = viewModel();
    if (!model)
        return;
    if (indexPath.section == 0) {
        switch (indexPath.row) {
        case 0:
            push(QVShopEditInfoController::create());
            break;
        case 1: {
            auto registration = QVRegisterViewModel::create();
            registration->setType(2);
            // The registration model with type 2 opens the mobile-number scene of the
            // LoginRegister storyboard.
            push(QVBaseViewController::controllerWithViewModel(registration, "LoginRegister", "QVRegisterMobileController"));
            break;
        }
        case 2:
            push(QVBaseViewController::controllerWithViewModel(nullptr, "UserCenter", "QVAddressManagerController"));
            break;
        default:
            break;
        }
        return;
    }
    auto checking = model->shopCheckingViewModel();
    if (indexPath.section != 1 || !checking)
        return;
    // A nil status means the query is still running, so the tap does nothing. "error" asks again.
    // "failed" or an empty status opens the approval page with the same model. Any other status
    // does nothing.
    auto status = checking->status();
    if (!status)
        return;
    if (*status == "error")
        checking->queryCheckingState()->execute();
    else if (*status == "failed" || status->empty())
        push(QVBaseViewController::controllerWithViewModel(checking, "UserCenter", "QVShopCheckingController"));
}
