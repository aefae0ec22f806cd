#pragma once

#include "catalogue/QVFavoritesGoodsesViewModel.h"
#include "core/QVBaseViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Properties.h"
#include "platform/kit/CircleProgressView.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "ui/QVRefreshView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The frequently bought goods ("Product" scene "QVFavoritesGoodsesController", titled "常购商品"):
// the brands of the store's favourites on the left, the goods of the chosen brand on the right.
// Each brand's goods are fetched on its first choice and kept; pulling the goods down fetches
// them again. Goods whose activity has ended or that are off the shelf leave the list when the
// user deletes them, a brand leaves when it has no goods left. While on screen it answers
// kGoodsCollectStatusChange with a toast. Main thread only.
class QVFavoritesGoodsesController : public QVBaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
    CM_PROPERTIES(QVFavoritesGoodsesController, QVBaseViewController);

public:
    static constexpr const char* Title = "常购商品";
    static constexpr const char* EmptyTitle = "没有常购的商品!";
    static constexpr const char* ReloadTitle = "请求异常，重新加载试试吧!";
    static constexpr const char* FailureTitle = "请求异常";
    static constexpr const char* AddedText = "已加入常购商品";
    static constexpr const char* RemovedText = "已从常购商品中移除";
    // After a brand's goods came back empty, the next brand's goods start loading this much later.
    static constexpr double EmptyBrandDelay = 0.5;

    static std::shared_ptr<QVFavoritesGoodsesController> create();
    ~QVFavoritesGoodsesController() override;

    std::shared_ptr<QVFavoritesGoodsesViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVFavoritesGoodsesViewModel>(QVBaseViewController::viewModel());
    }

    // The brand whose goods are shown, and its row; none while there are no brands.
    const std::optional<std::string>& currentBrand() const { return m_currentBrand; }
    std::int64_t currentIndex() const { return m_currentIndex; }
    // The goods shown: the very list the model keeps for the brand.
    const std::shared_ptr<QVFavoritesGoodsesViewModel::GoodsArray>& goodses() const { return m_goodses; }
    bool isAppearView() const { return m_isAppearView; }

    // Outlets, connected by the scene.
    std::shared_ptr<ui::TableView> leftTableView() const { return m_leftTableView.lock(); }
    void setLeftTableView(const std::shared_ptr<ui::TableView>& v) { m_leftTableView = v; }
    std::shared_ptr<ui::TableView> rightTableView() const { return m_rightTableView.lock(); }
    void setRightTableView(const std::shared_ptr<ui::TableView>& v) { m_rightTableView = v; }
    std::shared_ptr<ui::View> emptyView() const { return m_emptyView.lock(); }
    void setEmptyView(const std::shared_ptr<ui::View>& v) { m_emptyView = v; }
    std::shared_ptr<ui::View> reloadView() const { return m_reloadView.lock(); }
    void setReloadView(const std::shared_ptr<ui::View>& v) { m_reloadView = v; }
    std::shared_ptr<ui::View> progressContainer() const { return m_progressContainer.lock(); }
    void setProgressContainer(const std::shared_ptr<ui::View>& v) { m_progressContainer = v; }

    // Made at load with the brand Command and ended after each brand fetch; placed in no view.
    const std::shared_ptr<ui::RefreshControl>& leftRefreshCtl() const { return m_leftRefreshCtl; }
    std::shared_ptr<QVRefreshView> rightRefreshView() const { return m_rightRefreshView.lock(); }
    const std::shared_ptr<kit::CircleProgressView>& progressView() const { return m_progressView; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void initRefreshView();
    void initProgressView();
    void bindUI();
    void bindViewModel() override;
    // The reload button: fetches the brands again.
    void onReloadAction();

    // The brand's row in the brand list, or none.
    std::optional<std::int64_t> indexAtBrandList(const std::string& brand) const;
    // Chooses the brand at the row (none past the end) and shows its goods, fetching them after
    // `delay` seconds when they are not loaded yet.
    void selectBrandRow(std::int64_t row) { selectBrandRow(row, 0); }
    void selectBrandRow(std::int64_t row, double delay);
    // Drops the brand and its goods; the choice moves up when it was at or below the brand.
    void removeBand(const std::string& brand) { removeBand(brand, 0); }
    void removeBand(const std::string& brand, double delay);
    // Shows the current brand's kept goods, or fetches them (after `delay` seconds).
    void loadGoodses() { loadGoodsesDelay(0); }
    void loadGoodsesDelay(double delay);

    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

protected:
    QVFavoritesGoodsesController() = default;

private:
    std::vector<std::string> brandList() const;
    void brandsChanged();
    // The goods of the current brand through the pull-down view, or at once when it is busy.
    void startGoodsLoad();
    // Fetches one brand's goods, or, while a fetch runs, fetches the brand chosen by then as soon
    // as it ends.
    void fetchGoods(const std::string& brand);
    void goodsArrived();
    void goodsFetchEnded();
    void collectStatusChanged(const fnd::Notification&);

    std::optional<std::string> m_currentBrand;
    std::int64_t m_currentIndex { 0 };
    std::shared_ptr<QVFavoritesGoodsesViewModel::GoodsArray> m_goodses;
    bool m_isAppearView { false };
    std::weak_ptr<ui::TableView> m_leftTableView;
    std::weak_ptr<ui::TableView> m_rightTableView;
    std::weak_ptr<ui::View> m_emptyView;
    std::weak_ptr<ui::View> m_reloadView;
    std::weak_ptr<ui::View> m_progressContainer;
    std::shared_ptr<ui::RefreshControl> m_leftRefreshCtl;
    std::weak_ptr<QVRefreshView> m_rightRefreshView;
    std::shared_ptr<kit::CircleProgressView> m_progressView;
    // The brand the running goods fetch is for, and whether the brand chosen meanwhile waits.
    std::optional<std::string> m_loadingBrand;
    bool m_fetchWhenDone { false };
    // A brand removed here changes the list without choosing anew.
    bool m_removingBrand { false };
    fnd::ObserverToken m_collectObserver { 0 };
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
