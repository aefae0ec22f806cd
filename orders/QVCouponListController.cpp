/*
 * Lists one kind of coupon from a QVCouponViewModel: queryCoupons loads them, the table reads
 * coupons() and total(), and style 1 adds a choice kept in m_selectedCoupon. viewDidLoad runs UI
 * (refresh view, row kinds, panel, table wiring), bindUI, bindAction and then trigger, whose
 * refresh starts the first load. Every subscription goes into m_bindings and is disposed when the
 * controller is destroyed.
 */
#include "orders/QVCouponListController.h"

#include "orders/QVCouponCell.h"
#include "platform/foundation/StringUtils.h"
#include "platform/ui/NavigationController.h"
#include "ui/QVHelper.h"
#include "ui/QVRefreshBottomCell.h"
#include "ui/Toast.h"

CM_DEFINE_CLASS(QVCouponListController)

std::shared_ptr<QVCouponListController> QVCouponListController::create()
{
    return std::shared_ptr<QVCouponListController>(new QVCouponListController);
}

QVCouponListController::~QVCouponListController()
{
    m_bindings->dispose();
}

void QVCouponListController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    if (!viewModel())
        setViewModel(QVCouponViewModel::create());
    UI();
    bindUI();
    bindAction();
    trigger();
}

void QVCouponListController::UI()
{
    auto table = couponTable();
    if (!table)
        return;
    std::weak_ptr<QVCouponListController> weak = std::static_pointer_cast<QVCouponListController>(sharedController());
    // Pull-down reloads with execute(true); reaching the extra last row asks for more with
    // execute(false) in willDisplayCell.
    m_refreshView = QVHelper::createBuleCarRefreshView(table, view()->bounds().width(), [weak](const std::shared_ptr<QVRefreshView>&) {
        if (auto self = weak.lock(); self && self->viewModel())
            self->viewModel()->queryCoupons()->execute(true);
    });
    m_refreshView->setBackgroundColor(view()->backgroundColor());
    // Both row kinds are registered before the table gets its data source, so every dequeue finds
    // a factory.
    table->registerClassForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVRefreshBottomCell::create(identifier); },
        "QVRefreshBottomCell");
    table->registerClassForCellReuseIdentifier(
        [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> { return QVCouponCell::create(identifier); },
        std::string(QVCouponCell::staticClassName()));
    auto panel = panelView();
    // Any style but 0 shows the panel.
    if (style() != 0) {
        if (panel) {
            panel->setHidden(false);
            // Room for the last rows to scroll out from under the panel.
            auto spacer = ui::View::create({ 0, 0, table->bounds().width(), panel->frame().height() });
            table->setTableFooterView(spacer);
        }
    } else if (panel) {
        panel->setHidden(true);
    }
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(weak.lock()));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(weak.lock()));
}

void QVCouponListController::bindUI()
{
    std::weak_ptr<ui::Label> weakLabel = couponSelectedLabel();
    m_bindings->add(m_selectedCoupon.signal().subscribeNext([weakLabel](const std::shared_ptr<QVCouponDetailViewModel>& coupon) {
        auto label = weakLabel.lock();
        if (!label)
            return;
        // No choice shows NoneChosen; a choice shows its minus through stringDecimalNum in
        // ChosenFormat.
        label->setText(coupon ? fnd::format(ChosenFormat, QVHelper::stringDecimalNum(coupon->minus())) : std::string(NoneChosen));
    }));
}

void QVCouponListController::bindAction()
{
    auto model = viewModel();
    if (!model)
        return;
    std::weak_ptr<QVCouponListController> weak = std::static_pointer_cast<QVCouponListController>(sharedController());
    auto command = model->queryCoupons();
    // A failed load only ends the refresh and shows a toast; the rows and the empty view stay as
    // they were.
    m_bindings->add(command->errors().subscribeNext([weak](const fnd::Error& error) {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_refreshView)
            self->m_refreshView->endRefreshing();
        Toast::error(error.localizedDescription());
    }));
    // concat takes each execution's values in turn; every value ends the refresh, updates the
    // empty view and reloads the table.
    m_bindings->add(command->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_refreshView)
            self->m_refreshView->endRefreshing();
        auto empty = self->emptyCouponView();
        auto model = self->viewModel();
        if (empty && model) {
            // Shown while the list is empty; a load that brings coupons hides it again.
            if (model->coupons().empty()) {
                // Animated only from hidden, so repeated empty loads do not replay it.
                if (empty->isHidden())
                    QVHelper::animateShowingView(empty);
            } else {
                empty->setHidden(true);
            }
        }
        auto table = self->couponTable();
        if (table)
            table->reloadData();
        // The chooser loads once: no pull-down after its first load.
        if (self->style() == 1 && self->m_refreshView)
            self->m_refreshView->removeFromSuperview();
    }));
    if (auto button = sureBtn()) {
        // The choice, null included, goes to the model before the pop.
        button->addTarget(weak, [weak](ui::Control&) {
            auto self = weak.lock();
            if (!self)
                return;
            if (auto model = self->viewModel())
                model->setSelectedCoupon(self->selectedCoupon());
            if (auto navigation = self->navigationController())
                navigation->popViewController(true);
        }, ui::ControlEventTouchUpInside);
    }
}

void QVCouponListController::trigger()
{
    // Without a table UI made no refresh view, so no load starts.
    if (m_refreshView)
        m_refreshView->beginRefreshing();
}

std::ptrdiff_t QVCouponListController::numberOfRowsInSection(ui::TableView&, std::ptrdiff_t)
{
    auto model = viewModel();
    if (!model)
        return 0;
    auto count = std::ptrdiff_t(model->coupons().size());
    // One extra row while more exist: 10 loaded of a total of 25 gives 11 rows; 25 of 25 gives 25.
    return model->total() > count ? count + 1 : count;
}

std::shared_ptr<ui::TableViewCell> QVCouponListController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto model = viewModel();
    // Rows within coupons get a coupon cell; the extra row gets the bottom cell, which
    // heightForRowAtIndexPath makes 44 high.
    if (model && indexPath.row >= 0 && std::size_t(indexPath.row) < model->coupons().size())
        return table.dequeueReusableCellWithIdentifier(std::string(QVCouponCell::staticClassName()), indexPath);
    return table.dequeueReusableCellWithIdentifier("QVRefreshBottomCell", indexPath);
}

std::optional<double> QVCouponListController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    auto model = viewModel();
    if (model && indexPath.row >= 0 && std::size_t(indexPath.row) < model->coupons().size())
        return QVCouponCell::Height;
    return BottomRowHeight;
}

void QVCouponListController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& indexPath)
{
    auto model = viewModel();
    if (!model)
        return;
    const auto& coupons = model->coupons();
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= coupons.size()) {
        // Showing the extra row requests the next page; that row exists only while total exceeds
        // the loaded count.
        model->queryCoupons()->execute(false);
        return;
    }
    auto* row = dynamic_cast<QVCouponCell*>(&cell);
    if (!row)
        return;
    const auto& coupon = coupons[std::size_t(indexPath.row)];
    // Style and tick are set on each display because cells are reused.
    row->bindViewModel(coupon);
    // Used and expired coupons always look disabled.
    if (model->type() != 0)
        row->setEnable(false);
    row->setCouponCellStyle(style() == 1 ? 1 : 0);
    auto chosen = selectedCoupon();
    // Ticked only in the chooser and only when its couponId equals the chosen one's.
    row->setSelectCoupon(style() == 1 && chosen && chosen->couponId() == coupon->couponId());
}

void QVCouponListController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto model = viewModel();
    // Browsing rows ignore taps.
    if (!model || style() == 0)
        return;
    const auto& coupons = model->coupons();
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= coupons.size())
        return;
    const auto& coupon = coupons[std::size_t(indexPath.row)];
    // A coupon whose useStatus is not 0 cannot be chosen.
    if (coupon->useStatus() != 0)
        return;
    auto chosen = selectedCoupon();
    // Tapping the chosen coupon clears the choice, and any other usable one replaces it; the
    // reload redraws every tick through willDisplayCell.
    setSelectedCoupon(chosen && chosen->couponId() == coupon->couponId() ? nullptr : coupon);
    table.reloadData();
}
