#pragma once

#include "catalogue/QVBrandViewModel.h"
#include "catalogue/QVSearchViewModel.h"
#include "catalogue/ScanBarController.h"
#include "core/QVBaseViewController.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Properties.h"
#include "platform/kit/CircleProgressView.h"
#include "platform/rx/Command.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What both designs of the all-goods page share: the search bar in the navigation bar, the scan
// button, the loading indicator, the empty and reload views, the brand grid, the text, barcode
// and brand searches, and the refresh rule. A page shows a list of categories (the subclass's
// table and model) and the brands of the chosen one in the grid.
//
// Refresh rule: every 1200 seconds while the application is active, and on every appearance, the
// page fetches again when it is on screen and its last fetch (successful or not) ended at least
// 3600 seconds earlier. A failed fetch shows the reload view (table and grid hidden), which the
// reload button, "kNetworkReachable" and "kInvitedSuccessNotification" answer with a new fetch.
class QVCategoryPageController : public QVBaseViewController,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegate,
                                 public ui::SearchBarDelegate,
                                 public ScanBarControllerDelegate {
    CM_PROPERTIES(QVCategoryPageController, QVBaseViewController);

public:
    using Brands = std::vector<std::shared_ptr<QVBrandViewModel>>;
    using FetchCommand = rx::Command<fnd::Value, fnd::Value>;

    static constexpr const char* SearchPlaceholder = "搜索商品、条码";
    static constexpr const char* EmptyImage = "emptyProduct";
    static constexpr const char* EmptyTitle = "没有数据，重新加载试试吧!";
    static constexpr const char* ReloadImage = "signal";
    static constexpr const char* ReloadTitle = "网络异常，重新加载试试吧!";
    static constexpr double RefreshInterval = 1200;
    static constexpr double RefreshAge = 3600;

    ~QVCategoryPageController() override;

    // Outlets, connected by the scene.
    std::shared_ptr<ui::CollectionView> collectionView() const { return m_collectionView.lock(); }
    void setCollectionView(const std::shared_ptr<ui::CollectionView>& v) { m_collectionView = v; }
    std::shared_ptr<ui::Button> scanBtn() const { return m_scanBtn.lock(); }
    void setScanBtn(const std::shared_ptr<ui::Button>& v) { m_scanBtn = v; }
    std::shared_ptr<ui::View> emptyView() const { return m_emptyView.lock(); }
    void setEmptyView(const std::shared_ptr<ui::View>& v) { m_emptyView = v; }
    std::shared_ptr<ui::View> reloadView() const { return m_reloadView.lock(); }
    void setReloadView(const std::shared_ptr<ui::View>& v) { m_reloadView = v; }
    std::shared_ptr<ui::View> progressContainer() const { return m_progressContainer.lock(); }
    void setProgressContainer(const std::shared_ptr<ui::View>& v) { m_progressContainer = v; }
    std::shared_ptr<ui::Constraint> tableTopCons() const { return m_tableTopCons.lock(); }
    void setTableTopCons(const std::shared_ptr<ui::Constraint>& v) { m_tableTopCons = v; }
    std::shared_ptr<ui::Constraint> tableBottomCons() const { return m_tableBottomCons.lock(); }
    void setTableBottomCons(const std::shared_ptr<ui::Constraint>& v) { m_tableBottomCons = v; }
    std::shared_ptr<ui::Constraint> collectTopCons() const { return m_collectTopCons.lock(); }
    void setCollectTopCons(const std::shared_ptr<ui::Constraint>& v) { m_collectTopCons = v; }
    std::shared_ptr<ui::Constraint> collectBottomCons() const { return m_collectBottomCons.lock(); }
    void setCollectBottomCons(const std::shared_ptr<ui::Constraint>& v) { m_collectBottomCons = v; }

    // Made in code when the view loads.
    const std::shared_ptr<ui::SearchBar>& searchBar() const { return m_searchBar; }
    const std::shared_ptr<kit::CircleProgressView>& progressView() const { return m_progressView; }

    // When the last fetch ended; absent until then.
    const std::optional<fnd::Date>& lastRefreshDate() const { return m_lastRefreshDate; }
    // Between viewWillAppear and viewWillDisappear.
    bool isAppearView() const { return m_isAppearView; }

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void initSearchBar();
    void initProgressView();
    // The notifications, the scan button hidden while the empty view shows, and the table and
    // the grid hidden while the reload view shows.
    void bindUI();
    void startRefreshScheduler();
    // Fetches when the page is on screen and `date` is at least 3600 seconds after the last
    // fetch ended (nothing while no fetch has ended).
    void checkRefreshCategory(fnd::Date date);

    void onReloadAction();
    // The barcode scanner, with this page as its delegate.
    void onScanAction();
    // A barcode search for the code.
    void onScanBarControllerRecognizeCode(const std::string& code) override;
    // A text search for the bar's text trimmed of blanks; an empty one clears the bar instead.
    void searchBarSearchButtonClicked(ui::SearchBar&) override;

    // The brands the grid shows.
    virtual Brands shownBrands() const = 0;

    // Brand grid: square items of 0.76 x width / 3, insets 20 top, 15 bottom, 6% of the width at
    // the sides. A tap opens the brand's goods.
    std::ptrdiff_t numberOfItemsInSection(ui::CollectionView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
    void didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
    std::optional<gfx::Size> sizeForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
    std::optional<gfx::EdgeInsets> insetForSectionAtIndex(ui::CollectionView&, std::ptrdiff_t) override;

    // Opens the search screen with the goods of the brand.
    void openBrand(const std::shared_ptr<QVBrandViewModel>& brand);

protected:
    QVCategoryPageController() = default;

    // The subclass's category Command, table and emptiness.
    virtual std::shared_ptr<FetchCommand> categoryCommand() = 0;
    virtual std::shared_ptr<ui::TableView> categoryTable() const = 0;
    virtual bool hasCategories() const = 0;
    // After a successful fetch, before the empty view may fade in.
    virtual void categoriesDidLoad() { }

    // The steps every design begins with: the four constraints at 0, search bar, indicator,
    // empty view and reload view; the grid's data source and delegate and the scan button's
    // action are connected here.
    void setupPage();
    // The Command's executing state, its values and its errors.
    void bindCategoryCommand();
    // The table or the grid back at the top, without animation.
    static void scrollToTop(const std::shared_ptr<ui::ScrollView>&);
    // Pushes the search screen ("QVSearchController" of "Search") with the model.
    void pushSearchController(const std::shared_ptr<QVSearchViewModel>& viewModel);

    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();

private:
    std::weak_ptr<ui::CollectionView> m_collectionView;
    std::weak_ptr<ui::Button> m_scanBtn;
    std::weak_ptr<ui::View> m_emptyView;
    std::weak_ptr<ui::View> m_reloadView;
    std::weak_ptr<ui::View> m_progressContainer;
    std::weak_ptr<ui::Constraint> m_tableTopCons;
    std::weak_ptr<ui::Constraint> m_tableBottomCons;
    std::weak_ptr<ui::Constraint> m_collectTopCons;
    std::weak_ptr<ui::Constraint> m_collectBottomCons;
    std::shared_ptr<ui::SearchBar> m_searchBar;
    std::shared_ptr<kit::CircleProgressView> m_progressView;
    std::optional<fnd::Date> m_lastRefreshDate;
    bool m_isAppearView { false };
};
