#pragma once

#include "catalogue/QVCollapsableTableViewDelegate.h"
#include "catalogue/QVCollapsableTableViewObject.h"
#include "catalogue/QVFilterDelegate.h"
#include "catalogue/QVFilterViewModel.h"
#include "core/QVBaseViewController.h"

#include "platform/foundation/Properties.h"
#include "platform/kit/CircleProgressView.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/rx/Property.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <cstddef>
#include <memory>
#include <string>

// The filter panel that slides down over a search screen's goods list ("Search" scene
// "QVFilterController"). The left table lists the brands of the search's filter data, the right
// one the shown brand's series as sections that open and close, with their specs (规格) as
// rows. Tapping a series' "所有系列" header picks the brand, tapping a spec picks brand,
// series and spec ("所有规格" stands for none); the choice goes into the filter data and
// the delegate hears of it. The lists are fetched when the panel opens while the filter data
// asks for it, and by the reload button after a failure. Main thread only.
class QVFilterController : public QVBaseViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public QVCollapsableTableViewDelegate {
    CM_PROPERTIES(QVFilterController, QVBaseViewController,
        (accessor, bool, isOpened, setIsOpened),
        (accessor, std::int64_t, brandIndex, setBrandIndex));

public:
    static constexpr const char* ReloadTitle = "请求异常，重新加载试试吧!";
    static constexpr const char* AllSpecs = "所有规格";
    static constexpr double SlideDuration = 0.2;

    static std::shared_ptr<QVFilterController> create();
    ~QVFilterController() override;

    std::shared_ptr<QVFilterViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVFilterViewModel>(QVBaseViewController::viewModel());
    }

    std::shared_ptr<QVFilterDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QVFilterDelegate> delegate) { m_delegate = std::move(delegate); }

    // Observable: the current value, then every assignment.
    bool isOpened() const { return m_isOpened.get(); }
    void setIsOpened(bool value) { m_isOpened.set(value); }
    rx::Signal<bool> isOpenedSignal() const { return m_isOpened.signal(); }

    // The row in the filter list of the brand whose series are shown. An index outside the list
    // shows no brand (no series). Setting another index reloads the series table.
    std::int64_t brandIndex() const { return m_brandIndex; }
    void setBrandIndex(std::int64_t index);

    const std::shared_ptr<QVCollapsableTableViewObject>& seriesTableViewObj() const { return m_seriesTableViewObj; }
    const std::shared_ptr<kit::CircleProgressView>& progressView() const { return m_progressView; }

    // Outlets, connected by the scene.
    std::shared_ptr<ui::View> pathView() const { return m_pathView.lock(); }
    void setPathView(const std::shared_ptr<ui::View>& v) { m_pathView = v; }
    std::shared_ptr<ui::Label> pathLab() const { return m_pathLab.lock(); }
    void setPathLab(const std::shared_ptr<ui::Label>& v) { m_pathLab = v; }
    std::shared_ptr<ui::View> contentView() const { return m_contentView.lock(); }
    void setContentView(const std::shared_ptr<ui::View>& v) { m_contentView = v; }
    std::shared_ptr<ui::View> progressContainer() const { return m_progressContainer.lock(); }
    void setProgressContainer(const std::shared_ptr<ui::View>& v) { m_progressContainer = v; }
    std::shared_ptr<ui::View> reloadView() const { return m_reloadView.lock(); }
    void setReloadView(const std::shared_ptr<ui::View>& v) { m_reloadView = v; }
    std::shared_ptr<ui::TableView> brandTableView() const { return m_brandTableView.lock(); }
    void setBrandTableView(const std::shared_ptr<ui::TableView>& v) { m_brandTableView = v; }
    std::shared_ptr<ui::TableView> seriesTableView() const { return m_seriesTableView.lock(); }
    void setSeriesTableView(const std::shared_ptr<ui::TableView>& v) { m_seriesTableView = v; }
    std::shared_ptr<ui::Constraint> viewTopCons() const { return m_viewTopCons.lock(); }
    void setViewTopCons(const std::shared_ptr<ui::Constraint>& v) { m_viewTopCons = v; }

    void viewDidLoad() override;
    void initProgressView();
    void bindViewModel() override;
    // Path and content shown, reload view hidden / path and content hidden.
    void showContentView();
    void hideContentView();
    // The reload button: fetches the lists again.
    void onReloadAction();
    // Opening marks the panel open, fetches the lists when the filter data asks for it and slides
    // the panel down into view; closing slides it up, hides it and marks it closed. Each does
    // nothing when the panel already is in that state.
    void openFilterView(bool animated);
    void closeFilterView(bool animated);
    // Writes the choice into the filter data (brand, series, spec), then tells the delegate.
    void filterProductListWithBrand(const std::string& brand, const std::string& series, const std::string& spec);
    // The series at that section of the shown brand, or null.
    std::shared_ptr<QVFilterSeriesModel> seriesAtSection(std::ptrdiff_t section) const;
    // The brand whose series are shown, or null.
    std::shared_ptr<QVFilterModel> shownBrand() const;

    // The brand table (data source and delegate), and the series table through its collapsible
    // table object: the two share the row calls and tell the tables apart.
    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

    // The collapsible series table.
    std::vector<std::shared_ptr<fnd::Object>> collapsableTableData() override;
    std::shared_ptr<ui::TableView> collapsableTableView() override { return seriesTableView(); }
    std::string sectionHeaderReuseIdentifier() override { return "QVFilterSeriesHeaderView"; }
    void didSelectHeaderAtSection(ui::TableView&, std::ptrdiff_t section) override;

protected:
    QVFilterController() = default;

private:
    void filterListChanged(const QVFilterViewModel::FilterList&);
    std::shared_ptr<QVFilterModel> brandAt(std::int64_t index) const;

    std::weak_ptr<QVFilterDelegate> m_delegate;
    rx::Property<bool> m_isOpened { false };
    std::int64_t m_brandIndex { 0 };
    std::shared_ptr<QVCollapsableTableViewObject> m_seriesTableViewObj;
    std::shared_ptr<kit::CircleProgressView> m_progressView;
    std::weak_ptr<ui::View> m_pathView;
    std::weak_ptr<ui::Label> m_pathLab;
    std::weak_ptr<ui::View> m_contentView;
    std::weak_ptr<ui::View> m_progressContainer;
    std::weak_ptr<ui::View> m_reloadView;
    std::weak_ptr<ui::TableView> m_brandTableView;
    std::weak_ptr<ui::TableView> m_seriesTableView;
    std::weak_ptr<ui::Constraint> m_viewTopCons;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
