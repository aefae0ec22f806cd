/*
 * Runs the address list screen on top of a book model. viewDidLoad wires the reload placeholder,
 * the table (this controller is its data source and delegate), the edit toggle and the add button,
 * then calls bindViewModel. bindViewModel reloads the table on every address change post, hides
 * the HUD when a load sends its value, routes load errors to addressesDidFail and reloads when the
 * network returns. Every load goes through loadAddresses, and rows read the book's addressBook at
 * call time, so a reloadData is all a change needs.
 */
#include "account/QVAddressManagerController.h"

#include "account/QVAddressCell.h"
#include "account/QVAddressEditController.h"
#include "core/QVGlobalData.h"
#include "platform/kit/BannerMessage.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/net/URLError.h"
#include "platform/ui/NavigationController.h"
#include "ui/QVHelper.h"

CM_DEFINE_CLASS(QVAddressManagerController)

std::shared_ptr<QVAddressManagerController> QVAddressManagerController::create()
{
    return std::shared_ptr<QVAddressManagerController>(new QVAddressManagerController);
}

QVAddressManagerController::~QVAddressManagerController()
{
    // Ends every subscription collected in bindViewModel, including the one added for each load
    // execution.
    m_bindings->dispose();
    // The token stays empty when bindViewModel returned early for lack of a book, so there is
    // nothing to remove then.
    if (m_reachableObserver)
        fnd::NotificationCenter::defaultCenter().removeObserver(m_reachableObserver);
}

void QVAddressManagerController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // A book handed in before the view loads is kept; otherwise a fresh one without a list is
    // made, which bindViewModel then loads.
    if (!viewModel())
        setViewModel(QVAddressManagerViewModel::create());
    m_editStyle = false;

    // Every closure below holds this weak pointer, so the controls, the bar command and the book's
    // signals never keep the screen alive.
    std::weak_ptr<QVAddressManagerController> weak = std::static_pointer_cast<QVAddressManagerController>(shared_from_this());
    if (auto reload = reloadView()) {
        // The placeholder starts hidden; only addressesDidFail shows it, and the reachability
        // observer reads its visibility as the sign that the last load failed offline.
        reload->setHidden(true);
        auto button = QVHelper::createReloadViewOnSuperView(reload, ReloadImageName, ReloadTitle);
        button->addTarget(weak, [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->onReloadAction();
        }, ui::ControlEventTouchUpInside);
    }

    if (auto table = addressTableView()) {
        table->registerClassForCellReuseIdentifier([](const std::string&) { return QVAddressCell::create(); },
            QVAddressCell::ReuseIdentifier);
        auto self = std::static_pointer_cast<QVAddressManagerController>(shared_from_this());
        table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    }

    if (!m_barBtn)
        m_barBtn = ui::BarButtonItem::create("编辑");
    // Each press flips m_editStyle and reloads, so every row is restyled and a tap switches
    // between choosing a default and opening the form; the empty signal lets the command finish at
    // once.
    m_barBtn->setCommand(rx::Command<>::create([weak](const fnd::Value&) {
        if (auto self = weak.lock()) {
            self->m_editStyle = !self->m_editStyle;
            self->m_barBtn->setTitle(self->m_editStyle ? "完成" : "编辑");
            if (auto table = self->addressTableView())
                table->reloadData();
        }
        return rx::Signal<fnd::Value>::empty();
    }));
    navigationItem()->setRightBarButtonItem(m_barBtn);

    if (auto add = addAddressBtn()) {
        add->addTarget(weak, [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->pushEditorFor(nullptr);
        }, ui::ControlEventTouchUpInside);
    }

    // Runs last, once the table and placeholder it reaches are wired, because it may start the
    // first load.
    bindViewModel();
}

void QVAddressManagerController::bindViewModel()
{
    QVBaseViewController::bindViewModel();
    auto book = viewModel();
    if (!book)
        return;
    std::weak_ptr<QVAddressManagerController> weak = std::static_pointer_cast<QVAddressManagerController>(shared_from_this());

    m_bindings->add(book->addressChangeSignal().subscribeNext([weak](const fnd::Notification&) {
        if (auto self = weak.lock()) {
            if (auto table = self->addressTableView())
                table->reloadData();
        }
    }));

    auto load = book->addresses();
    // One inner signal arrives per execution; the HUD that loadAddresses showed is hidden on that
    // execution's value.
    m_bindings->add(load->executionSignals().subscribeNext([weak](const rx::Signal<fnd::Value>& execution) {
        if (auto self = weak.lock()) {
            self->m_bindings->add(execution.subscribeNext([weak](const fnd::Value&) {
                if (auto self = weak.lock())
                    kit::ProgressHUD::hideHUDForView(self->view(), true);
            }));
        }
    }));
    m_bindings->add(load->errors().subscribeNext([weak](const fnd::Error& error) {
        if (auto self = weak.lock())
            self->addressesDidFail(error);
    }));

    // Until the screen goes, a returning connection loads again while the placeholder shows.
    m_reachableObserver = fnd::NotificationCenter::defaultCenter().addObserverForName(kNetworkReachable, {},
        [weak](const fnd::Notification&) {
            auto self = weak.lock();
            if (!self)
                return;
            auto reload = self->reloadView();
            // A hidden placeholder means the list is showing or a load is running, so a returning
            // network only reloads after an offline failure.
            if (reload && !reload->isHidden())
                self->onReloadAction();
        });

    // A book that already holds a list, such as one handed in, is shown without a new request.
    if (!book->hasAddressBook())
        loadAddresses();
}

void QVAddressManagerController::loadAddresses()
{
    auto book = viewModel();
    // A second tap or reachability post while a load runs is dropped instead of executing again.
    if (!book || book->addresses()->isExecuting())
        return;
    kit::ProgressHUD::showHUDAddedTo(view(), true);
    book->addresses()->execute();
}

void QVAddressManagerController::onReloadAction()
{
    if (auto reload = reloadView())
        reload->setHidden(true);
    loadAddresses();
}

bool QVAddressManagerController::isNotConnectedError(const fnd::Error& error)
{
    return error.domain() == net::URLError::Domain && error.code() == net::URLError::NotConnectedToInternet;
}

void QVAddressManagerController::addressesDidFail(const fnd::Error& error)
{
    // On failure the HUD from loadAddresses is hidden here.
    kit::ProgressHUD::hideHUDForView(view(), true);
    kit::BannerMessage::showNotificationInView(view(), error.localizedDescription(), std::nullopt, kit::BannerMessage::Type::Error);
    if (isNotConnectedError(error)) {
        if (auto reload = reloadView()) {
            reload->superview()->bringSubviewToFront(reload);
            QVHelper::animateShowingView(reload);
        }
    }
}

void QVAddressManagerController::pushEditorFor(const std::shared_ptr<QVAddressViewModel>& address)
{
    auto form = QVBaseViewController::controllerWithViewModel<QVAddressEditController>(address, "UserCenter");
    auto navigation = navigationController();
    // Nothing is pushed when the form can't be made or the screen is not in a navigation stack.
    if (!form || !navigation)
        return;
    form->setAddressManagerViewModel(viewModel());
    navigation->pushViewController(form, true);
}

std::ptrdiff_t QVAddressManagerController::numberOfRowsInSection(ui::TableView&, std::ptrdiff_t)
{
    auto book = viewModel();
    return book ? std::ptrdiff_t(book->addressBook().size()) : 0;
}

std::shared_ptr<ui::TableViewCell> QVAddressManagerController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<QVAddressCell>(table.dequeueReusableCellWithIdentifier(QVAddressCell::ReuseIdentifier, indexPath));
    auto book = viewModel();
    // An out-of-range row or a missing book returns the dequeued cell unbound.
    if (!cell || !book || indexPath.row < 0 || std::size_t(indexPath.row) >= book->addressBook().size())
        return cell;
    auto& address = book->addressBook()[std::size_t(indexPath.row)];
    cell->bindViewModel(address);
    // Every branch sets all three label styles and the image, so a reused cell never keeps the
    // previous row's look; in edit mode the default row looks like the others.
    if (m_editStyle) {
        cell->contactsLabel()->setFontColorStyle(6);
        cell->telLabel()->setFontColorStyle(6);
        cell->addressLabel()->setFontColorStyle(4);
        cell->accessImageView()->setImage(gfx::Image::named("goto"));
    } else if (address->isDefaultAddress()) {
        cell->contactsLabel()->setFontColorStyle(7);
        cell->telLabel()->setFontColorStyle(7);
        cell->addressLabel()->setFontColorStyle(5);
        cell->accessImageView()->setImage(gfx::Image::named("selectedAddress"));
    } else {
        cell->contactsLabel()->setFontColorStyle(6);
        cell->telLabel()->setFontColorStyle(6);
        cell->addressLabel()->setFontColorStyle(4);
        cell->accessImageView()->setImage(nullptr);
    }
    return cell;
}

std::optional<double> QVAddressManagerController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return QVAddressCell::RowHeight;
}

void QVAddressManagerController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    // Deselected first, so even an ignored tap leaves no highlight.
    table.deselectRowAtIndexPath(indexPath, true);
    auto book = viewModel();
    if (!book || indexPath.row < 0 || std::size_t(indexPath.row) >= book->addressBook().size())
        return;
    auto address = book->addressBook()[std::size_t(indexPath.row)];
    // Outside edit mode the tap makes the row the default through the book, whose change post
    // reloads the table to move the "selectedAddress" image.
    if (m_editStyle)
        pushEditorFor(address);
    else
        book->selectDefaultAddress()->execute(address);
}
