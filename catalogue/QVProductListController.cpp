/*
 * Drives the paged goods table from a QVSearchViewModel. viewDidLoad registers the header and
 * footer factories, installs a fresh search model when the host set none, and wires the fetch
 * command's executing, result and error streams into the spinner, the empty view and the table; it
 * then fetches with type 0 when searching on load is on. The data source methods read the model's
 * products on every call. willDisplayCell runs type 1 near the end of the list, and a drag repeats
 * a failed fetch. Subscriptions sit in m_bindings and the notification observer is a token, and
 * the destructor releases both.
 */
#include "catalogue/QVProductListController.h"

#include "catalogue/QVProductListCell.h"
#include "catalogue/QVProductListFooterView.h"
#include "catalogue/QVProductListHeaderView.h"
#include "platform/foundation/StringUtils.h"
#include "platform/kit/BannerMessage.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/NavigationController.h"
#include "ui/AlertAction.h"
#include "ui/AlertViewManager.h"
#include "ui/NSString+SafeFontSize.h"
#include "ui/QVHelper.h"
#include "ui/Toast.h"

CM_DEFINE_CLASS(QVProductListController)

std::shared_ptr<QVProductListController> QVProductListController::create()
{
    return std::shared_ptr<QVProductListController>(new QVProductListController);
}

QVProductListController::QVProductListController()
{
    // Searching on load is the only default; a host that must not search at once turns it off
    // between create and viewDidLoad.
    setupDefaultValues();
}

QVProductListController::~QVProductListController()
{
    // Disposing ends every subscription added in bindUI and bindViewModel; the observer is removed
    // only if a nonzero token was stored.
    m_bindings->dispose();
    if (m_collectObserver)
        fnd::NotificationCenter::defaultCenter().removeObserver(m_collectObserver);
}

void QVProductListController::setupDefaultValues()
{
    setSearchingWhenViewDidLoad(true);
}

void QVProductListController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    if (auto empty = emptyView())
        QVHelper::createEmptyView(empty, EmptyImageName, EmptyTitle);
    // The spinner is made before the bindings so the first executing value already has a view to
    // start; the bindings still check it for null.
    initProgressView();
    if (auto table = tableView()) {
        table->registerClassForHeaderFooterViewReuseIdentifier(
            [](const std::string&) -> std::shared_ptr<ui::TableViewHeaderFooterView> { return QVProductListHeaderView::loadFromNib(); },
            HeaderIdentifier);
        table->registerClassForHeaderFooterViewReuseIdentifier(
            [](const std::string&) -> std::shared_ptr<ui::TableViewHeaderFooterView> { return QVProductListFooterView::loadFromNib(); },
            FooterIdentifier);
    }
    // viewModel() also returns null when the stored model is not a QVSearchViewModel, so such a
    // model is replaced here too.
    if (!viewModel())
        setViewModel(QVSearchViewModel::create());
    // bindUI and bindViewModel run before the first execute, so the executing and result streams
    // of that fetch are already observed.
    bindUI();
    bindViewModel();
    if (searchingWhenViewDidLoad())
        viewModel()->fetchProductsCMD()->execute(0);
}

void QVProductListController::viewWillAppear(bool animated)
{
    QVBaseViewController::viewWillAppear(animated);
    // isAppearView gates the favourite toasts in collectStatusChanged, so a list that is off
    // screen stays quiet.
    setIsAppearView(true);
}

void QVProductListController::viewWillDisappear(bool animated)
{
    QVBaseViewController::viewWillDisappear(animated);
    setIsAppearView(false);
}

void QVProductListController::initProgressView()
{
    auto container = progressContainer();
    // Without a container the spinner is still made at 40 by 40, so start and stop calls have a
    // target, but it is never put on screen.
    m_progressView = kit::CircleProgressView::create(container ? container->bounds() : gfx::Rect { 0, 0, 40, 40 });
    // Shown only while it spins.
    m_progressView->setHidesWhenStopped(true);
    if (!container)
        return;
    container->addSubview(m_progressView);
    // A container 40 points wide gives a radius of 20, a circle that fills its width.
    m_progressView->setRadius(container->bounds().width() / 2);
    m_progressView->makeConstraints([](ui::ConstraintMaker& m) {
        m.centerX.equalToSuperview();
        m.centerY.equalToSuperview();
    });
}

void QVProductListController::bindUI()
{
    auto table = tableView();
    auto empty = emptyView();
    if (!table || !empty)
        return;
    std::weak_ptr<ui::TableView> weakTable = table;
    // The table's hidden flag is the inverse of the empty view's, so showing or hiding the empty
    // view is enough to swap the two.
    m_bindings->add(empty->rx_hidden().subscribeNext([weakTable](const bool& hidden) {
        if (auto table = weakTable.lock())
            table->setHidden(!hidden);
    }));
}

void QVProductListController::bindViewModel()
{
    QVBaseViewController::bindViewModel();
    auto model = viewModel();
    if (!model)
        return;
    auto command = model->fetchProductsCMD();
    // The callbacks hold the controller weakly because m_bindings, which the controller owns,
    // keeps them; each one does nothing once the controller is gone.
    std::weak_ptr<QVProductListController> weak = std::static_pointer_cast<QVProductListController>(sharedController());

    // Only the start of an execution acts here; the result and error handlers stop the spinner.
    m_bindings->add(command->executing().subscribeNext([weak](const bool& executing) {
        auto self = weak.lock();
        if (!self || !executing)
            return;
        self->hideEmptyView();
        if (self->m_progressView)
            self->m_progressView->startAnimating();
    }));

    // concat joins the values of each execution in turn, so each finished fetch yields its results
    // here once.
    m_bindings->add(command->executionSignals().concat().subscribeNext([weak](const fnd::Value&) {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_progressView)
            self->m_progressView->stopAnimating();
        auto model = self->viewModel();
        auto table = self->tableView();
        if (table) {
            // At offset 0 the list is scrolled to the top without animation before the reload; for
            // other offsets the scroll position is kept.
            if (model && model->offset() == 0)
                table->setContentOffset({ 0, 0 }, false);
            table->reloadData();
        }
        // A missing model takes the else branch, so the empty view is hidden rather than shown.
        if (model && model->products().empty())
            self->showEmptyView();
        else
            self->hideEmptyView();
    }));

    // After an error the empty view stays hidden even with no goods; the reload lets the footer
    // show its failed state, and a banner gives the error's description.
    m_bindings->add(command->errors().subscribeNext([weak](const fnd::Error& error) {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_progressView)
            self->m_progressView->stopAnimating();
        self->hideEmptyView();
        if (auto table = self->tableView())
            table->reloadData();
        kit::BannerMessage::showNotificationInView(self->view(), ErrorTitle, error.localizedDescription(), kit::BannerMessage::Type::Error);
    }));

    // The observer is added once, even if bindViewModel runs again, and its token is kept for the
    // destructor.
    if (!m_collectObserver) {
        m_collectObserver = fnd::NotificationCenter::defaultCenter().addObserverForName(kGoodsCollectStatusChange, {},
            [weak](const fnd::Notification& notification) {
                if (auto self = weak.lock())
                    self->collectStatusChanged(notification);
            });
    }
}

void QVProductListController::collectStatusChanged(const fnd::Notification& notification)
{
    if (!isAppearView())
        return;
    const fnd::Value& info = notification.userInfo;
    // Anyone may post this name: a post that is not the goods model's shows nothing.
    if (!info.isDictionary())
        return;
    // A post carrying "error" ends here: it shows a toast only when that value is an error, and
    // never the success text.
    if (info.contains("error")) {
        if (auto error = info["error"].asError())
            Toast::error(error->localizedDescription());
        return;
    }
    const fnd::Value& flag = info["isCollected"];
    // All three keys must be numbers; for example isCollected 1 with numeric goodsId and
    // activityId shows CollectedText, and isCollected 0 shows UncollectedText.
    if (!flag.isNumber() || !info["goodsId"].isNumber() || !info["activityId"].isNumber())
        return;
    Toast::show(flag.boolValue() ? CollectedText : UncollectedText);
}

double QVProductListController::tipsHeight()
{
    auto model = viewModel();
    auto activity = model ? model->actViewModel() : nullptr;
    std::string remark = activity ? activity->remark().value_or("") : std::string();
    auto table = tableView();
    // An empty remark or a missing table gives NoHeaderHeight, the smallest positive double,
    // rather than 0.
    if (remark.empty() || !table)
        return NoHeaderHeight;
    // For example, a table 375 wide wraps the remark at 355, and a remark measuring 34 high gives
    // a header 44 high.
    return safeSizeWithFont(remark, gfx::Font::systemFontOfSize(14), table->bounds().width() - 20).height + 10;
}

void QVProductListController::showEmptyView()
{
    QVHelper::animateShowingView(emptyView());
}

void QVProductListController::hideEmptyView()
{
    if (auto empty = emptyView())
        empty->setHidden(true);
}

std::ptrdiff_t QVProductListController::numberOfRowsInSection(ui::TableView&, std::ptrdiff_t)
{
    auto model = viewModel();
    // The count is read from the model on each call, so a reload after a fetch picks up the new
    // page.
    return model ? std::ptrdiff_t(model->products().size()) : 0;
}

std::shared_ptr<ui::TableViewCell> QVProductListController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto cell = table.dequeueReusableCellWithIdentifier(CellIdentifier, indexPath);
    auto model = viewModel();
    // A cell of another class, or a row past the end of products, is returned without being bound.
    auto row = std::dynamic_pointer_cast<QVProductListCell>(cell);
    if (row && model && indexPath.row >= 0 && std::size_t(indexPath.row) < model->products().size())
        row->bindViewModel(model->products()[std::size_t(indexPath.row)]);
    return cell;
}

std::shared_ptr<ui::View> QVProductListController::viewForHeaderInSection(ui::TableView& table, std::ptrdiff_t)
{
    auto header = std::dynamic_pointer_cast<QVProductListHeaderView>(table.dequeueReusableHeaderFooterViewWithIdentifier(HeaderIdentifier));
    if (!header)
        return nullptr;
    auto model = viewModel();
    auto activity = model ? model->actViewModel() : nullptr;
    // An empty remark clears the tips; setTips does nothing when the text is unchanged.
    header->setTips(activity ? activity->remark().value_or("") : std::string());
    return header;
}

std::shared_ptr<ui::View> QVProductListController::viewForFooterInSection(ui::TableView& table, std::ptrdiff_t)
{
    auto footer = std::dynamic_pointer_cast<QVProductListFooterView>(table.dequeueReusableHeaderFooterViewWithIdentifier(FooterIdentifier));
    // The footer is bound again each time it is asked for and follows the model's paging state
    // until it is reused.
    if (footer)
        footer->bindViewModel(viewModel());
    return footer;
}

void QVProductListController::willDisplayCell(ui::TableView&, ui::TableViewCell&, const ui::IndexPath& indexPath)
{
    auto model = viewModel();
    if (!model || !model->haveMoreData())
        return;
    // With 20 goods and PagingDistance 5, rows 16 to 19 ask for the next page (20 - 16 = 4), while
    // row 15 gives 5 and does not.
    if (std::ptrdiff_t(model->products().size()) - indexPath.row >= PagingDistance)
        return;
    // Only an idle model pages, so a running fetch is not started twice and a failed one waits for
    // a drag.
    if (model->fetchStatus() != QVSearchViewModel::FetchIdle)
        return;
    model->fetchProductsCMD()->execute(1);
}

void QVProductListController::scrollViewDidEndDragging(ui::ScrollView&, bool)
{
    auto model = viewModel();
    if (!model || model->fetchStatus() != QVSearchViewModel::FetchFailed)
        return;
    // The failed fetch runs again with its own type, so a failed type 1 page is asked for again as
    // a page, not as a fresh search.
    model->fetchProductsCMD()->execute(model->lastFetchType().integerValue());
}

void QVProductListController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    auto model = viewModel();
    if (!model || indexPath.row < 0 || std::size_t(indexPath.row) >= model->products().size())
        return;
    auto goods = model->products()[std::size_t(indexPath.row)];
    // Goods of a supplier the store is not bound to open the alert, naming that supplier, instead
    // of the detail.
    if (!goods->agentBind()) {
        showUnboundAlert(goods->agentName().value_or(""));
        return;
    }
    auto detail = QVBaseViewController::controllerWithViewModel(nullptr, "Product", "QVProductInfoController");
    if (!detail)
        return;
    // The detail is filled by key name, so these keys must match the names the detail screen
    // reads.
    fnd::setValueForKey(*detail, "goodId", fnd::Value(goods->goodsId()));
    fnd::setValueForKey(*detail, "activityId", fnd::Value(goods->activityId()));
    if (auto navigation = navigationController())
        navigation->pushViewController(detail, true);
}

void QVProductListController::showUnboundAlert(const std::string& agentName)
{
    auto alert = AlertViewManager::alertManagerWithTitle(std::nullopt, fnd::format(UnboundFormat, agentName), AlertViewManager::StyleAlert);
    // The destructive action opens the hot line URL; the default action only closes the alert.
    alert->addAction(AlertAction::actionWithTitle(std::string("呼叫"), ui::AlertActionStyle::Destructive,
        [](const std::shared_ptr<AlertAction>&) { ui::Application::sharedApplication()->openURL(HotLineURL); }));
    alert->addAction(AlertAction::actionWithTitle(std::string("确定"), ui::AlertActionStyle::Default));
    alert->showInController(sharedController());
}
