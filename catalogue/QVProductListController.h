#pragma once

#include "catalogue/QVSearchViewModel.h"
#include "core/QVBaseViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Properties.h"
#include "platform/kit/CircleProgressView.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <limits>
#include <memory>

// The paged goods list that the search screens embed: it shows the goods of the host's search
// model, asks for the next page near the end, fetches a failed page again when the user drags,
// shows "暂无结果" when a search finds nothing and opens a goods' detail on a tap (or, for the
// goods of a supplier the store is not bound to, offers to call the hot line). While shown it
// tells the outcome of every favourite change in toasts. Scene "QVProductListController" of
// "Product"; the host sets viewModel before the view loads.
class QVProductListController : public QVBaseViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
    CM_PROPERTIES(QVProductListController, QVBaseViewController,
        (bool, searchingWhenViewDidLoad, setSearchingWhenViewDidLoad),
        (bool, isAppearView, setIsAppearView));

public:
    static constexpr const char* CellIdentifier = "QVProductListCell";
    static constexpr const char* HeaderIdentifier = "QVProductListHeaderView";
    static constexpr const char* FooterIdentifier = "QVProductListFooterView";
    static constexpr const char* EmptyImageName = "emptyProduct";
    static constexpr const char* EmptyTitle = "暂无结果";
    static constexpr const char* ErrorTitle = "请求异常";
    static constexpr const char* CollectedText = "已加入常购商品";
    static constexpr const char* UncollectedText = "已从常购商品中移除";
    static constexpr const char* UnboundFormat = "抱歉，您还未与“%@”供应商进行绑定，在此之前您还不能下单。有任何问题请联系：400-555-0199";
    static constexpr const char* HotLineURL = "tel://4005550199";
    static constexpr double RowHeight = 120;
    static constexpr double FooterHeight = 44;
    // The height of a header that takes no room.
    static constexpr double NoHeaderHeight = std::numeric_limits<double>::min();
    // The next page is asked for when one of the last `PagingDistance` rows is about to show.
    static constexpr std::ptrdiff_t PagingDistance = 5;

    static std::shared_ptr<QVProductListController> create();
    ~QVProductListController() override;

    std::shared_ptr<QVSearchViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVSearchViewModel>(QVBaseViewController::viewModel());
    }
    using QVBaseViewController::setViewModel;
    void setViewModel(std::shared_ptr<QVSearchViewModel> model) { QVBaseViewController::setViewModel(std::move(model)); }

    // Outlets, connected by the scene.
    std::shared_ptr<ui::TableView> tableView() const { return m_tableView.lock(); }
    void setTableView(const std::shared_ptr<ui::TableView>& v) { m_tableView = v; }
    std::shared_ptr<ui::View> emptyView() const { return m_emptyView.lock(); }
    void setEmptyView(const std::shared_ptr<ui::View>& v) { m_emptyView = v; }
    std::shared_ptr<ui::View> progressContainer() const { return m_progressContainer.lock(); }
    void setProgressContainer(const std::shared_ptr<ui::View>& v) { m_progressContainer = v; }
    const std::shared_ptr<kit::CircleProgressView>& progressView() const { return m_progressView; }

    // searchingWhenViewDidLoad YES.
    void setupDefaultValues();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The spinner, stopped, centred on progressContainer with half its width as radius.
    void initProgressView();
    // The table is hidden exactly while the empty view shows.
    void bindUI();
    void bindViewModel() override;

    // The activity remark's height (size-14 system font wrapped at the table's width less 20,
    // plus 10), or NoHeaderHeight without a remark.
    double tipsHeight();
    // Fades the empty view in over 0.4 s / hides it at once.
    void showEmptyView();
    void hideEmptyView();

    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return RowHeight; }
    std::optional<double> heightForHeaderInSection(ui::TableView&, std::ptrdiff_t) override { return tipsHeight(); }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, std::ptrdiff_t) override;
    std::optional<double> heightForFooterInSection(ui::TableView&, std::ptrdiff_t) override { return FooterHeight; }
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView&, std::ptrdiff_t) override;
    // The paging trigger.
    void willDisplayCell(ui::TableView&, ui::TableViewCell&, const ui::IndexPath&) override;
    // Opens the goods' detail, or the binding alert.
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    // Fetches a failed page again.
    void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override;

protected:
    QVProductListController();

private:
    void collectStatusChanged(const fnd::Notification&);
    void showUnboundAlert(const std::string& agentName);

    std::weak_ptr<ui::TableView> m_tableView;
    std::weak_ptr<ui::View> m_emptyView;
    std::weak_ptr<ui::View> m_progressContainer;
    std::shared_ptr<kit::CircleProgressView> m_progressView;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
    fnd::ObserverToken m_collectObserver { 0 };
};
