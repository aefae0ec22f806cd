#pragma once

#include "account/QVSelfViewModel.h"
#include "core/QVBaseViewController.h"

#include "platform/rx/CompositeDisposable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "ui/QVBadgeBarItem.h"
#include "ui/QVInfoView.h"

#include <functional>
#include <memory>
#include <vector>

// The "me" page, the root of the fourth tab: a static table of twelve rows (see rowHeight) with
// the user name, the balance and coupon figures with their news dots, the order shortcuts, the
// suppliers, the frequently bought goods, the service hot line and, while the server announces a
// newer version, the update row. A message button with a badge sits at the right of the bar.
// The figures, the version check and the message check run again on every appearance.
class QVSelfController : public QVBaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
    CM_PROPERTIES(QVSelfController, QVBaseViewController);

public:
    enum Row : std::ptrdiff_t {
        UserRow = 0,
        FiguresRow = 1,
        AllOrdersRow = 3,
        OrderShortcutsRow = 4,
        SuppliersRow = 6,
        FavoritesRow = 7,
        HotLineRow = 9,
        UpdateSpacerRow = 10,
        UpdateRow = 11,
        RowCount = 12,
    };
    static constexpr const char* HotLineURL = "telprompt://4005550199";
    static constexpr double UpdateRowHeight = 44;

    // The unread-message model of the view-model registry, which lives above this page: whether
    // messages wait, and its check. The shell wires it at start-up; without it the badge stays off.
    struct MessageCount {
        std::function<rx::Signal<bool>()> haveMsg;
        std::function<void()> check;
    };
    static void setMessageCount(MessageCount);

    static std::shared_ptr<QVSelfController> create();
    ~QVSelfController() override;

    std::shared_ptr<QVSelfViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVSelfViewModel>(QVBaseViewController::viewModel());
    }

    // The height of the update row: 0, or 44 while a newer version is announced.
    double checkUpdateCellHeight() const { return m_checkUpdateCellHeight; }
    void setCheckUpdateCellHeight(double height);
    const std::shared_ptr<QVBadgeBarItem>& msgBarItem() const { return m_msgBarItem; }

    // Outlets, connected by the storyboard scene: the table and its twelve static rows.
    std::shared_ptr<ui::TableView> tableView() const { return m_tableView.lock(); }
    void setTableView(const std::shared_ptr<ui::TableView>& v) { m_tableView = v; }
    void setStaticCells(std::vector<std::shared_ptr<ui::TableViewCell>> cells) { m_staticCells = std::move(cells); }
    std::shared_ptr<ui::Label> shopNameLabel() const { return m_shopNameLabel.lock(); }
    void setShopNameLabel(const std::shared_ptr<ui::Label>& v) { m_shopNameLabel = v; }
    std::shared_ptr<QVInfoView> moneyView() const { return m_moneyView.lock(); }
    void setMoneyView(const std::shared_ptr<QVInfoView>& v) { m_moneyView = v; }
    std::shared_ptr<QVInfoView> couponView() const { return m_couponView.lock(); }
    void setCouponView(const std::shared_ptr<QVInfoView>& v) { m_couponView = v; }
    std::shared_ptr<ui::Button> waitForCheckBtn() const { return m_waitForCheckBtn.lock(); }
    void setWaitForCheckBtn(const std::shared_ptr<ui::Button>& v) { m_waitForCheckBtn = v; }
    std::shared_ptr<ui::Button> waitForReciveBtn() const { return m_waitForReciveBtn.lock(); }
    void setWaitForReciveBtn(const std::shared_ptr<ui::Button>& v) { m_waitForReciveBtn = v; }
    std::shared_ptr<ui::Button> completeBtn() const { return m_completeBtn.lock(); }
    void setCompleteBtn(const std::shared_ptr<ui::Button>& v) { m_completeBtn = v; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void bindViewModel() override;

    void refresh();
    void checkIfHaveNewVersion();
    void checkIfHaveMsg();

    // The height of a row of the static table for an update-row height.
    static double rowHeight(std::ptrdiff_t row, double checkUpdateCellHeight);

    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

protected:
    QVSelfController() { setTitle("我"); }

private:
    void pushOrderList(const std::string& type);
    void push(const std::shared_ptr<ui::ViewController>& controller, bool hidesBottomBar = false);

    double m_checkUpdateCellHeight { 0 };
    std::shared_ptr<QVBadgeBarItem> m_msgBarItem;
    std::weak_ptr<ui::TableView> m_tableView;
    std::vector<std::shared_ptr<ui::TableViewCell>> m_staticCells;
    std::weak_ptr<ui::Label> m_shopNameLabel;
    std::weak_ptr<QVInfoView> m_moneyView;
    std::weak_ptr<QVInfoView> m_couponView;
    std::weak_ptr<ui::Button> m_waitForCheckBtn;
    std::weak_ptr<ui::Button> m_waitForReciveBtn;
    std::weak_ptr<ui::Button> m_completeBtn;
    std::shared_ptr<rx::CompositeDisposable> m_bindings = rx::CompositeDisposable::create();
};
