/*
 * Drives the filter panel. viewDidLoad wires the reload button, the series table's header factory
 * and its collapsible table object, then bindViewModel subscribes to the view model's list, path
 * and fetch command. Each new filter list scrolls both tables to the top and selects the first
 * brand; the brand index decides which brand's series the series table shows. Selecting a brand
 * row only moves that index, while tapping a spec row or the first series header writes brand,
 * series and spec into the view model and notifies the delegate. Every subscription lives in
 * m_bindings and is disposed with the controller.
 */
#include "catalogue/QVFilterController.h"

#include "catalogue/QVFilterBrandCell.h"
#include "catalogue/QVFilterSeriesCell.h"
#include "catalogue/QVFilterSeriesHeaderView.h"

#include "platform/ui/Nib.h"
#include "ui/ProgressSpinner.h"
#include "ui/QVHelper.h"
#include "ui/UIColor+TRBK.h"

CM_DEFINE_CLASS(QVFilterController)

std::shared_ptr<QVFilterController> QVFilterController::create()
{
    // The constructor is protected, so std::make_shared cannot reach it and the object is built
    // with new.
    return std::shared_ptr<QVFilterController>(new QVFilterController);
}

QVFilterController::~QVFilterController()
{
    // Ends every subscription added in bindViewModel, so none of them fires after the controller
    // is gone.
    m_bindings->dispose();
}

void QVFilterController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // Callbacks capture only this weak pointer, so the controller's own button and signals do not
    // keep it alive.
    std::weak_ptr<QVFilterController> weak = std::static_pointer_cast<QVFilterController>(sharedController());
    // When the helper returns no view, the reload button gets no action.
    if (auto reload = QVHelper::createReloadViewOnSuperView(reloadView(), "Failure", ReloadTitle)) {
        reload->addTarget(weak, [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->onReloadAction();
        }, ui::ControlEventTouchUpInside);
    }
    if (auto top = viewTopCons())
        top->setConstant(0);
    // The panel starts on the first brand.
    m_brandIndex = 0;
    initProgressView();

    auto series = seriesTableView();
    if (series) {
        auto identifier = sectionHeaderReuseIdentifier();
        // Header factory: it loads the nib named by the identifier and returns the first object
        // that is a header-footer view, stamped with the requested reuse identifier. It returns
        // null when the nib is missing or holds no such view.
        series->registerClassForHeaderFooterViewReuseIdentifier(
            [identifier](const std::string& reuseIdentifier) -> std::shared_ptr<ui::TableViewHeaderFooterView> {
                auto nib = ui::Nib::nibWithName(identifier);
                if (!nib)
                    return nullptr;
                for (auto& object : nib->instantiateWithOwner()) {
                    if (auto header = std::dynamic_pointer_cast<ui::TableViewHeaderFooterView>(object)) {
                        header->setReuseIdentifier(reuseIdentifier);
                        return header;
                    }
                }
                return nullptr;
            },
            identifier);
    }
    // The series table's delegate and data source are this object, which asks the controller for
    // its sections through QVCollapsableTableViewDelegate. m_seriesTableViewObj keeps the object
    // for the controller's lifetime.
    m_seriesTableViewObj = QVCollapsableTableViewObject::create();
    m_seriesTableViewObj->setDelegate(std::static_pointer_cast<QVCollapsableTableViewDelegate>(weak.lock()));
    if (series) {
        series->setDelegate(m_seriesTableViewObj);
        series->setDataSource(m_seriesTableViewObj);
    }
    // Bound last, because the callbacks use the spinner and tables set up above.
    bindViewModel();
}

void QVFilterController::initProgressView()
{
    // The spinner fills progressContainer and is drawn in C7.
    m_progressView = addSpinnerFillingBox(progressContainer(), C7());
}

void QVFilterController::bindViewModel()
{
    QVBaseViewController::bindViewModel();
    auto model = viewModel();
    // Without a filter view model nothing is bound, and the panel never reacts to fetches.
    if (!model)
        return;
    std::weak_ptr<QVFilterController> weak = std::static_pointer_cast<QVFilterController>(sharedController());

    m_bindings->add(model->filterListSignal().subscribeNext([weak](const QVFilterViewModel::FilterList& list) {
        if (auto self = weak.lock())
            self->filterListChanged(list);
    }));

    if (auto label = pathLab()) {
        // The label stays hidden here; only its text follows filterPathSignal.
        label->setHidden(true);
        std::weak_ptr<ui::Label> weakLabel = label;
        m_bindings->add(model->filterPathSignal().subscribeNext([weakLabel](const std::string& path) {
            if (auto label = weakLabel.lock())
                label->setText(path);
        }));
    }

    auto command = model->fetchFilterListCMD();
    // Only the start of a run is handled here: content and reload view are hidden and the spinner
    // starts. A false value is ignored, because the result and error subscriptions below end the
    // loading state.
    m_bindings->add(command->executing().subscribeNext([weak](bool executing) {
        auto self = weak.lock();
        if (!self || !executing)
            return;
        self->hideContentView();
        if (auto reload = self->reloadView())
            reload->setHidden(true);
        if (self->m_progressView)
            self->m_progressView->startAnimating();
    }));
    // concat flattens each run's signal into its values. Every result shows the content, stops the
    // spinner and may close the panel.
    m_bindings->add(command->executionSignals().concat().subscribeNext([weak](const fnd::Value& data) {
        auto self = weak.lock();
        if (!self)
            return;
        self->showContentView();
        if (self->m_progressView)
            self->m_progressView->stopAnimating();
        // A result whose "filter" entry has no items leaves nothing to pick, so the panel slides
        // shut.
        if (data["filter"].items().empty())
            self->closeFilterView(true);
    }));
    // A failed fetch keeps the content hidden and animates the reload view in, so the user can try
    // again.
    m_bindings->add(command->errors().subscribeNext([weak](const fnd::Error&) {
        auto self = weak.lock();
        if (!self)
            return;
        self->hideContentView();
        if (self->m_progressView)
            self->m_progressView->stopAnimating();
        if (auto reload = self->reloadView())
            QVHelper::animateShowingView(reload);
    }));
}

void QVFilterController::filterListChanged(const QVFilterViewModel::FilterList& list)
{
    // Both tables go back to the top. An offset of minus the top inset respects the inset: with a
    // top inset of 64, the offset becomes y -64.
    auto brands = brandTableView();
    auto series = seriesTableView();
    for (auto& table : { brands, series }) {
        if (table)
            table->setContentOffset({ 0, -table->contentInset().top }, false);
    }
    if (brands)
        brands->reloadData();
    // Setting the index it already has would not reload the series.
    if (m_brandIndex == 0 && series)
        series->reloadData();
    // When the index was not 0, this call reloads the series itself.
    setBrandIndex(0);
    // Row 0 is marked only when there is a brand to mark.
    if (!list.empty() && brands)
        brands->selectRowAtIndexPath(ui::IndexPath::forRow(0, 0), true, ui::TableViewScrollPosition::Top);
}

void QVFilterController::showContentView()
{
    if (auto path = pathView())
        path->setHidden(false);
    if (auto content = contentView())
        content->setHidden(false);
    if (auto reload = reloadView())
        reload->setHidden(true);
}

void QVFilterController::hideContentView()
{
    if (auto path = pathView())
        path->setHidden(true);
    if (auto content = contentView())
        content->setHidden(true);
}

void QVFilterController::onReloadAction()
{
    auto model = viewModel();
    if (!model)
        return;
    // The cancel command runs before the fetch, the same order openFilterView uses.
    model->cancelCMD()->execute(fnd::Value());
    model->fetchFilterListCMD()->execute(fnd::Value());
}

void QVFilterController::openFilterView(bool animated)
{
    if (isOpened())
        return;
    // keepAlive holds a strong reference until the method returns, whatever isOpened's subscribers
    // or the commands do.
    auto keepAlive = sharedController();
    // Marked open first, so a nested call returns at the guard above.
    setIsOpened(true);
    auto model = viewModel();
    if (model && model->needFetchData()) {
        model->cancelCMD()->execute(fnd::Value());
        model->fetchFilterListCMD()->execute(fnd::Value());
    }
    auto panel = view();
    // The panel is hidden while its frame is moved, so it is never seen at the old position.
    panel->setHidden(true);
    gfx::Rect frame = panel->frame();
    gfx::Rect open = frame;
    open.origin.y = 0;
    if (!animated) {
        panel->setFrame(open);
        panel->setHidden(false);
        return;
    }
    gfx::Rect above = frame;
    // The slide starts one panel height above the top. For a 300-point panel, y goes from -300 to
    // 0 over SlideDuration (0.2 s).
    above.origin.y = -frame.height();
    panel->setFrame(above);
    panel->setHidden(false);
    std::weak_ptr<ui::View> weakPanel = panel;
    ui::View::animate(SlideDuration,
        [weakPanel, open] {
            if (auto panel = weakPanel.lock())
                panel->setFrame(open);
        },
        [weakPanel](bool) {
            if (auto panel = weakPanel.lock())
                panel->setHidden(false);
        });
}

void QVFilterController::closeFilterView(bool animated)
{
    if (!isOpened())
        return;
    auto keepAlive = sharedController();
    setIsOpened(false);
    auto panel = view();
    gfx::Rect closed = panel->frame();
    // Closed means one full height above the top, the same place the open slide starts from.
    closed.origin.y = -closed.height();
    if (!animated) {
        panel->setFrame(closed);
        panel->setHidden(true);
        return;
    }
    std::weak_ptr<ui::View> weakPanel = panel;
    ui::View::animate(SlideDuration,
        [weakPanel, closed] {
            if (auto panel = weakPanel.lock())
                panel->setFrame(closed);
        },
        [weakPanel](bool) {
            // The panel is hidden only after it has slid out of sight.
            if (auto panel = weakPanel.lock())
                panel->setHidden(true);
        });
}

void QVFilterController::setBrandIndex(std::int64_t index)
{
    // An unchanged index returns without a reload; filterListChanged reloads the series itself for
    // that case.
    if (index == m_brandIndex)
        return;
    m_brandIndex = index;
    if (auto series = seriesTableView())
        series->reloadData();
}

std::shared_ptr<QVFilterModel> QVFilterController::brandAt(std::int64_t index) const
{
    auto model = viewModel();
    // A negative index or a missing view model means no brand.
    if (!model || index < 0)
        return nullptr;
    auto list = model->filterList();
    // A shorter new list can be read before the index is reset: past its end there is no brand.
    if (static_cast<std::uint64_t>(index) >= list.size())
        return nullptr;
    return list[static_cast<std::size_t>(index)];
}

std::shared_ptr<QVFilterModel> QVFilterController::shownBrand() const { return brandAt(m_brandIndex); }

std::shared_ptr<QVFilterSeriesModel> QVFilterController::seriesAtSection(std::ptrdiff_t section) const
{
    auto brand = shownBrand();
    // A section outside the shown brand's series list, or no shown brand, gives null.
    if (!brand || section < 0 || static_cast<std::size_t>(section) >= brand->seriesList().size())
        return nullptr;
    return brand->seriesList()[static_cast<std::size_t>(section)];
}

void QVFilterController::filterProductListWithBrand(const std::string& brand, const std::string& series, const std::string& spec)
{
    // keepAlive keeps the controller alive through the delegate call, which may close or release
    // the panel.
    auto keepAlive = sharedController();
    if (auto model = viewModel()) {
        model->setSelectedBrand(brand);
        model->setSelectedSeries(series);
        model->setSelectedSpec(spec);
    }
    // Without a delegate the choice is still written into the view model, but nobody is told.
    if (auto delegate = this->delegate())
        delegate->onFilterAction(std::static_pointer_cast<QVFilterController>(keepAlive));
}

std::ptrdiff_t QVFilterController::numberOfRowsInSection(ui::TableView&, std::ptrdiff_t)
{
    auto model = viewModel();
    // Returns the brand count whatever the section, and 0 without a view model.
    return model ? static_cast<std::ptrdiff_t>(model->filterList().size()) : 0;
}

std::shared_ptr<ui::TableViewCell> QVFilterController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    // Tables are told apart by identity: any table that is not the brand table is treated as the
    // series table.
    if (&table == brandTableView().get()) {
        auto cell = table.dequeueReusableCellWithIdentifier(QVFilterBrandCell::ReuseIdentifier, indexPath);
        if (auto row = std::dynamic_pointer_cast<QVFilterBrandCell>(cell)) {
            // A row past the end of the list gets no title and keeps whatever its reused cell
            // showed.
            if (auto brand = brandAt(indexPath.row))
                row->setTitle(brand->brand());
        }
        return cell;
    }
    auto cell = table.dequeueReusableCellWithIdentifier(QVFilterSeriesCell::ReuseIdentifier, indexPath);
    auto row = std::dynamic_pointer_cast<QVFilterSeriesCell>(cell);
    auto series = seriesAtSection(indexPath.section);
    // A spec row outside the series' items keeps the title of the reused cell.
    if (row && series && indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < series->items().size())
        row->setTitle(series->items()[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

void QVFilterController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto keepAlive = sharedController();
    if (&table == brandTableView().get()) {
        // Selected again so that the row stays marked.
        table.selectRowAtIndexPath(indexPath, true, ui::TableViewScrollPosition::Top);
        // Reloads the series only when a different brand is picked.
        setBrandIndex(indexPath.row);
        return;
    }
    // Spec rows do not stay selected: a tap only makes a choice.
    table.deselectRowAtIndexPath(indexPath, true);
    auto brand = shownBrand();
    auto series = seriesAtSection(indexPath.section);
    if (!brand || !series || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= series->items().size())
        return;
    std::string spec = series->items()[static_cast<std::size_t>(indexPath.row)];
    // The "所有规格" row means no spec. For series "X", tapping it calls
    // filterProductListWithBrand(brand, "X", "").
    if (spec == AllSpecs)
        spec.clear();
    filterProductListWithBrand(brand->brand(), series->sectionTitle(), spec);
}

std::vector<std::shared_ptr<fnd::Object>> QVFilterController::collapsableTableData()
{
    // One section per series of the shown brand, or none when no brand is shown.
    std::vector<std::shared_ptr<fnd::Object>> data;
    if (auto brand = shownBrand()) {
        for (auto& series : brand->seriesList())
            data.push_back(series);
    }
    return data;
}

void QVFilterController::didSelectHeaderAtSection(ui::TableView& table, std::ptrdiff_t section)
{
    auto keepAlive = sharedController();
    auto series = seriesAtSection(section);
    // Scrolls an open, non-empty section's first spec to the top. Empty or closed sections do not
    // scroll.
    if (series && series->isExpan() && !series->items().empty())
        table.scrollToRowAtIndexPath(ui::IndexPath::forRow(0, section), ui::TableViewScrollPosition::Top, true);
    // The first series of every brand is "所有系列": its header picks the brand alone.
    if (section == 0) {
        if (auto brand = shownBrand())
            filterProductListWithBrand(brand->brand(), "", "");
    }
}
