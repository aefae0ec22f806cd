#pragma once

#include "core/QVBaseViewController.h"
#include "home/QVPromoteBannerViewModel.h"
#include "home/QVPromoteHeadBannerDelegate.h"
#include "home/QVPromoteHeadBannerView.h"
#include "home/QVPromoteHomeViewModel.h"

#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "ui/QVRefreshView.h"

#include <memory>
#include <optional>
#include <string>

// The promotion home: every current promotion activity as a card under the banner strip, with the
// search strip that colours in as the list scrolls, the empty and reload notices, pull-down
// refresh and a minute timer that counts the cards' remaining time down. Nothing in the
// application opens it; its scene stands in the "PromoteSales" storyboard under its class name.
//
// Banners open only our own screens: an app path through the screen's own parser (a coupon or an
// activity), else an https web path in the web page screen; anything else opens nothing.
class QVPromoteHomeController : public QVBaseViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public ui::SearchBarDelegate,
                                public ui::TextFieldDelegate,
                                public QVPromoteHeadBannerDelegate {
    CM_PROPERTIES(QVPromoteHomeController, QVBaseViewController);

public:
    static constexpr const char* CellIdentifier = "QVPromoteTableCell";
    static constexpr const char* HeaderIdentifier = "QVPromoteHeadBannerView";
    static constexpr double FooterHeight = 10;
    static constexpr double MinuteInterval = 60;
    static constexpr double SearchFadeDuration = 0.2;
    static constexpr const char* TimerLabel = "com.cratemill.promote.actExpires";

    static std::shared_ptr<QVPromoteHomeController> create();
    // The scene's layout: search strip with field and message button, table, empty and reload
    // views, connected to the screen's outlets.
    static void loadSceneView(ui::ViewController&, ui::View&);
    ~QVPromoteHomeController() override;

    std::shared_ptr<QVPromoteHomeViewModel> viewModel() const;

    // Outlets.
    std::shared_ptr<ui::TableView> tableView() const { return m_tableView.lock(); }
    void setTableView(const std::shared_ptr<ui::TableView>& v) { m_tableView = v; }
    std::shared_ptr<ui::View> searchView() const { return m_searchView.lock(); }
    void setSearchView(const std::shared_ptr<ui::View>& v) { m_searchView = v; }
    std::shared_ptr<ui::TextField> searchTF() const { return m_searchTF.lock(); }
    void setSearchTF(const std::shared_ptr<ui::TextField>& v) { m_searchTF = v; }
    std::shared_ptr<ui::Button> msgBtn() const { return m_msgBtn.lock(); }
    void setMsgBtn(const std::shared_ptr<ui::Button>& v) { m_msgBtn = v; }
    std::shared_ptr<ui::View> emptyView() const { return m_emptyView.lock(); }
    void setEmptyView(const std::shared_ptr<ui::View>& v) { m_emptyView = v; }
    std::shared_ptr<ui::View> reloadView() const { return m_reloadView.lock(); }
    void setReloadView(const std::shared_ptr<ui::View>& v) { m_reloadView = v; }
    const std::shared_ptr<ui::Constraint>& searchTopCons() const { return m_searchTopCons; }
    void setSearchTopCons(std::shared_ptr<ui::Constraint> c) { m_searchTopCons = std::move(c); }
    const std::shared_ptr<ui::Constraint>& tableTopCons() const { return m_tableTopCons; }
    void setTableTopCons(std::shared_ptr<ui::Constraint> c) { m_tableTopCons = std::move(c); }
    const std::shared_ptr<ui::Constraint>& tableBottomCons() const { return m_tableBottomCons; }
    void setTableBottomCons(std::shared_ptr<ui::Constraint> c) { m_tableBottomCons = std::move(c); }

    std::shared_ptr<QVRefreshView> refreshView() const { return m_refreshView.lock(); }
    // The row height, computed on first use from the view's width; -1 until then.
    double cellHeight() const { return m_cellHeight; }
    // One banner showing the local image "BannerBG", made on first use.
    const std::shared_ptr<QVPromoteHeadBannerView::List>& defaultBannerList();
    bool isAppearView() const { return m_isAppearView; }
    // Where a flicked list will come to rest, while it decelerates.
    const std::optional<gfx::Rect>& targetRect() const { return m_targetRect; }
    const std::shared_ptr<ui::SearchBar>& searchBar() const { return m_searchBar; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }
    void bindViewModel() override;
    void bindUI();
    void initRefreshView();

    // The cover of the row: loaded unless it is already shown or loading; while a flicked list
    // decelerates, a row outside where it comes to rest shows it only from the memory cache.
    void setupCell(const std::shared_ptr<ui::TableViewCell>& cell, const ui::IndexPath& indexPath);
    void loadImageForVisibleCells();
    // Opens a coupon ("cratemill://coupon/<id>") or an activity ("cratemill://activity/<id>"),
    // titled with the banner's name; anything else opens nothing.
    void onJumpPageWithPath(const std::string& path, const std::string& title);
    void initSearchBar();
    void onSearchAction(const std::string& text);
    void onReloadAction();
    void onMsgAction() { }
    void refreshActExpires();

    // QVPromoteHeadBannerDelegate
    void didClickPageAtIndex(QVPromoteHeadBannerView&, std::int64_t index, const std::shared_ptr<QVPromoteBannerViewModel>& item) override;

    // ui::TableViewDataSource / ui::TableViewDelegate
    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, std::ptrdiff_t) override;
    std::optional<double> heightForFooterInSection(ui::TableView&, std::ptrdiff_t) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, std::ptrdiff_t) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView&, std::ptrdiff_t) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void scrollViewWillBeginDragging(ui::ScrollView&) override;
    void scrollViewWillEndDragging(ui::ScrollView&, gfx::Point velocity, gfx::Point& targetContentOffset) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;

    // ui::TextFieldDelegate: the field only opens the search history.
    bool shouldBeginEditing(ui::TextField&) override;
    // ui::SearchBarDelegate
    void searchBarSearchButtonClicked(ui::SearchBar&) override;

protected:
    QVPromoteHomeController() = default;

private:
    std::shared_ptr<QVPromoteHomeController> self();
    void push(const std::shared_ptr<ui::ViewController>&);
    void searchOffsetChanged(double y);
    void startRefreshActExpiresScheduler();
    const std::shared_ptr<QVPromoteHeadBannerView::List>& currentBannerList();

    std::weak_ptr<ui::TableView> m_tableView;
    std::weak_ptr<ui::View> m_searchView;
    std::weak_ptr<ui::TextField> m_searchTF;
    std::weak_ptr<ui::Button> m_msgBtn;
    std::weak_ptr<ui::View> m_emptyView;
    std::weak_ptr<ui::View> m_reloadView;
    std::shared_ptr<ui::Constraint> m_searchTopCons;
    std::shared_ptr<ui::Constraint> m_tableTopCons;
    std::shared_ptr<ui::Constraint> m_tableBottomCons;
    std::weak_ptr<QVRefreshView> m_refreshView;
    double m_cellHeight { -1 };
    std::shared_ptr<QVPromoteHeadBannerView::List> m_defaultBannerList;
    // The banners as the header shows them: a new list object for each new value of bannerList.
    std::shared_ptr<QVPromoteHeadBannerView::List> m_bannerList;
    bool m_isAppearView { false };
    std::optional<gfx::Rect> m_targetRect;
    std::shared_ptr<ui::SearchBar> m_searchBar;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
