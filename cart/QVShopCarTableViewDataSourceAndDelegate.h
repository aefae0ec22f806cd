#pragma once

#include "cart/QVShopCarActivityCellDelegate.h"
#include "cart/QVShopCarAgentHeaderDelegate.h"
#include "cart/QVShopCarProductCellDelegate.h"
#include "cart/QVShopCarTableViewDataSourceAndDelegatePro.h"
#include "cart/QVShopCarViewModel.h"

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <memory>
#include <optional>
#include <string>

// The cart table: one section per supplier of the cart; in a section each activity takes one row
// (the activity row, or an empty row for the lines outside any activity) followed by one row per
// line. Rows, heights, headers and footers follow the screen's mode (isEditState of the delegate);
// taps and quantity changes go to the cart view model.
class QVShopCarTableViewDataSourceAndDelegate : public ui::TableViewDataSource,
                                                public ui::TableViewDelegate,
                                                public QVShopCarProductCellDelegate,
                                                public QVShopCarAgentHeaderDelegate,
                                                public QVShopCarActivityCellDelegate,
                                                public std::enable_shared_from_this<QVShopCarTableViewDataSourceAndDelegate> {
public:
    static constexpr double ProductRowHeight = 157;
    static constexpr double HeaderHeight = 50;
    static constexpr const char* GiftFormat = "赠%d%@";
    static constexpr const char* PlainCellIdentifier = "UITableViewCell";

    // Keeps both, becomes the table's data source and delegate and registers the supplier header
    // and the two footers by class name.
    static std::shared_ptr<QVShopCarTableViewDataSourceAndDelegate> initWithTableView(
        const std::shared_ptr<ui::TableView>& tableView, const std::shared_ptr<QVShopCarViewModel>& viewModel);

    std::shared_ptr<ui::TableView> shopCarTableView() const { return m_shopCarTableView.lock(); }
    const std::shared_ptr<QVShopCarViewModel>& viewModel() const { return m_viewModel; }
    std::shared_ptr<QVShopCarTableViewDataSourceAndDelegatePro> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QVShopCarTableViewDataSourceAndDelegatePro> delegate) { m_delegate = std::move(delegate); }

    // The line rows' selection, the supplier headers' selection, the operator's quantity change
    // (total and debounced save, then a reload) and an activity's gifts.
    void handleSelectedBtn(const std::shared_ptr<QVShopCarProductCell>& cell) override;
    void onSelected(const std::shared_ptr<ui::Button>& button) override;
    void handleNumber(const std::shared_ptr<QVShopCarProductViewModel>& product) override;
    void shopCarActivitydetail(const std::shared_ptr<QVShopCarActivityViewModel>& activity) override;

    // The same-goods gift label of a line: "赠%d%@", or nullopt when none shows.
    std::optional<std::string> giftText(const QVShopCarActivityViewModel&, const QVShopCarProductViewModel&) const;

    std::ptrdiff_t numberOfSectionsInTableView(ui::TableView&) override;
    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, std::ptrdiff_t) override { return HeaderHeight; }
    std::optional<double> heightForFooterInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView&, std::ptrdiff_t section) override;

protected:
    QVShopCarTableViewDataSourceAndDelegate() = default;

private:
    bool isEditState() const;
    std::shared_ptr<QVShopCarAgentViewModel> agentAt(std::ptrdiff_t section) const;
    // The activity a row belongs to; product = nullopt for its activity row.
    struct Row {
        std::shared_ptr<QVShopCarActivityViewModel> activity;
        std::optional<std::size_t> product;
        std::size_t productCount { 0 };
    };
    std::optional<Row> rowAt(const ui::IndexPath&) const;

    std::weak_ptr<ui::TableView> m_shopCarTableView;
    std::shared_ptr<QVShopCarViewModel> m_viewModel;
    std::weak_ptr<QVShopCarTableViewDataSourceAndDelegatePro> m_delegate;
};
