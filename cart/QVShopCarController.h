#pragma once

#include "cart/QVShopCarTableViewDataSourceAndDelegate.h"
#include "cart/QVShopCarTableViewDataSourceAndDelegatePro.h"
#include "cart/QVShopCarViewModel.h"
#include "core/QVBaseViewController.h"
#include "ui/QVRefreshView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Properties.h"
#include "platform/kit/CircleProgressView.h"
#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <functional>
#include <memory>

// The cart: the root of the third tab (scene "QVShopCarController" of "ShopCar", also pushed by
// the product detail without a view model, when it shows the registry's cart). A table of the
// suppliers' goods in two modes carried by the bar button's title: "编辑" = pay mode (the pay
// panel with the selected total), "完成" = edit mode (the delete panel). Leaving edit mode and
// every disappearance save the cart. Paying runs the checks before an order, then opens the gift
// chooser or the confirm-order screen with the confirmation the cart built.
class QVShopCarController : public QVBaseViewController, public QVShopCarTableViewDataSourceAndDelegatePro {
    CM_PROPERTIES(QVShopCarController, QVBaseViewController);

public:
    static constexpr const char* EditTitle = "编辑";
    static constexpr const char* DoneTitle = "完成";
    static constexpr const char* TotalFormat = "合计:￥%@";

    static std::shared_ptr<QVShopCarController> create();
    ~QVShopCarController() override;

    // Where a screen without a view model finds the registry's cart (set by the application at
    // start-up; without it such a screen makes a cart of its own).
    using SharedCart = std::function<std::shared_ptr<QVShopCarViewModel>()>;
    static void setSharedCart(SharedCart);

    std::shared_ptr<QVShopCarViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVShopCarViewModel>(QVBaseViewController::viewModel());
    }

    // Outlets, connected by the scene.
    std::shared_ptr<ui::TableView> shopCarTableView() const { return m_shopCarTableView.lock(); }
    void setShopCarTableView(const std::shared_ptr<ui::TableView>& v) { m_shopCarTableView = v; }
    std::shared_ptr<ui::BarButtonItem> barBtn() const { return m_barBtn.lock(); }
    void setBarBtn(const std::shared_ptr<ui::BarButtonItem>& v) { m_barBtn = v; }
    std::shared_ptr<ui::View> payPanel() const { return m_payPanel.lock(); }
    void setPayPanel(const std::shared_ptr<ui::View>& v) { m_payPanel = v; }
    std::shared_ptr<ui::View> delPanel() const { return m_delPanel.lock(); }
    void setDelPanel(const std::shared_ptr<ui::View>& v) { m_delPanel = v; }
    std::shared_ptr<ui::Button> selectedAllToPayBtn() const { return m_selectedAllToPayBtn.lock(); }
    void setSelectedAllToPayBtn(const std::shared_ptr<ui::Button>& v) { m_selectedAllToPayBtn = v; }
    std::shared_ptr<ui::Button> selectedAllToDelBtn() const { return m_selectedAllToDelBtn.lock(); }
    void setSelectedAllToDelBtn(const std::shared_ptr<ui::Button>& v) { m_selectedAllToDelBtn = v; }
    std::shared_ptr<ui::Button> payBtn() const { return m_payBtn.lock(); }
    void setPayBtn(const std::shared_ptr<ui::Button>& v) { m_payBtn = v; }
    std::shared_ptr<ui::Button> delBtn() const { return m_delBtn.lock(); }
    void setDelBtn(const std::shared_ptr<ui::Button>& v) { m_delBtn = v; }
    std::shared_ptr<ui::Label> totalPriceLabel() const { return m_totalPriceLabel.lock(); }
    void setTotalPriceLabel(const std::shared_ptr<ui::Label>& v) { m_totalPriceLabel = v; }
    std::shared_ptr<ui::View> emptyView() const { return m_emptyView.lock(); }
    void setEmptyView(const std::shared_ptr<ui::View>& v) { m_emptyView = v; }
    std::shared_ptr<ui::View> reloadView() const { return m_reloadView.lock(); }
    void setReloadView(const std::shared_ptr<ui::View>& v) { m_reloadView = v; }
    std::shared_ptr<ui::View> progressContainer() const { return m_progressContainer.lock(); }
    void setProgressContainer(const std::shared_ptr<ui::View>& v) { m_progressContainer = v; }
    std::shared_ptr<ui::Constraint> topConstraint() const { return m_topConstraint.lock(); }
    void setTopConstraint(const std::shared_ptr<ui::Constraint>& v) { m_topConstraint = v; }

    const std::shared_ptr<QVRefreshView>& refreshView() const { return m_refreshView; }
    const std::shared_ptr<kit::CircleProgressView>& progressView() const { return m_progressView; }
    const std::shared_ptr<QVShopCarTableViewDataSourceAndDelegate>& tableViewDataSourceAndDelegate() const { return m_tableViewDataSourceAndDelegate; }

    // YES when the bar button's title is not "编辑".
    bool isEditState() const override;
    std::shared_ptr<ui::NavigationController> shopCarNavigationController() const override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void UI();
    void makeTableView();
    void makeRefreshView();
    void makeNoticeView();
    void makeProcessView();
    void bindUI();
    void whenCarEmpty();
    void whenLoadShopCar();
    void whenViewEvent();
    void whenSelectedStateChanged();
    void whenShopCarProductChanged();
    void bindViewModel() override;
    void bindDel();
    void bindPay();

protected:
    QVShopCarController() { setTitle("购物车"); }

private:
    std::shared_ptr<QVShopCarController> self() { return std::static_pointer_cast<QVShopCarController>(sharedController()); }
    bool cartIsEmpty() const;
    // Empty notice and pay panel after a successful load of an empty cart.
    void refreshEmptyState();
    void setEditMode(bool edit);
    void syncSelectAllButtons();
    void reloadTable();
    void onDelBtn();
    void onPayBtn();

    std::weak_ptr<ui::TableView> m_shopCarTableView;
    std::weak_ptr<ui::BarButtonItem> m_barBtn;
    std::weak_ptr<ui::View> m_payPanel;
    std::weak_ptr<ui::View> m_delPanel;
    std::weak_ptr<ui::Button> m_selectedAllToPayBtn;
    std::weak_ptr<ui::Button> m_selectedAllToDelBtn;
    std::weak_ptr<ui::Button> m_payBtn;
    std::weak_ptr<ui::Button> m_delBtn;
    std::weak_ptr<ui::Label> m_totalPriceLabel;
    std::weak_ptr<ui::View> m_emptyView;
    std::weak_ptr<ui::View> m_reloadView;
    std::weak_ptr<ui::View> m_progressContainer;
    std::weak_ptr<ui::Constraint> m_topConstraint;

    std::shared_ptr<QVRefreshView> m_refreshView;
    std::shared_ptr<kit::CircleProgressView> m_progressView;
    std::shared_ptr<QVShopCarTableViewDataSourceAndDelegate> m_tableViewDataSourceAndDelegate;
    std::shared_ptr<rx::Command<>> m_barCommand;
    std::shared_ptr<rx::Command<>> m_selectAllToPayCommand;
    std::shared_ptr<rx::Command<>> m_selectAllToDelCommand;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
    fnd::ObserverToken m_selectionObserver {};
    bool m_observing { false };
    bool m_viewEventsBound { false };
};
