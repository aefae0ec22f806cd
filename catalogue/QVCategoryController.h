#pragma once

#include "catalogue/QVCategoryListViewModel.h"
#include "catalogue/QVCategoryPageController.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <cstdint>
#include <memory>

// The all-goods page with a flat list of categories (scene "QVCategoryController" of
// "Category"): choosing a row shows that category's brands in the grid. Every new list selects
// its first row again. See QVCategoryPageController for the searches and the refresh rule.
class QVCategoryController : public QVCategoryPageController, public ui::TableViewDataSource, public ui::TableViewDelegate {
    CM_PROPERTIES(QVCategoryController, QVCategoryPageController);

public:
    static std::shared_ptr<QVCategoryController> create();

    std::shared_ptr<QVCategoryListViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVCategoryListViewModel>(QVBaseViewController::viewModel());
    }

    // Outlet, connected by the scene.
    std::shared_ptr<ui::TableView> tableView() const { return m_tableView.lock(); }
    void setTableView(const std::shared_ptr<ui::TableView>& v) { m_tableView = v; }

    // The row of the chosen category; 0 at first.
    std::int64_t categoryIndex() const { return m_categoryIndex; }
    // Another row: kept, the grid back at its top and reloaded.
    void setCategoryIndex(std::int64_t index);
    // The brands of the category at categoryIndex; none when that row is not in the list.
    Brands shownBrands() const override;

    void viewDidLoad() override;
    void bindViewModel() override;

    // Table: one row per category.
    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

protected:
    QVCategoryController() = default;

    std::shared_ptr<FetchCommand> categoryCommand() override;
    std::shared_ptr<ui::TableView> categoryTable() const override { return tableView(); }
    bool hasCategories() const override;

private:
    std::weak_ptr<ui::TableView> m_tableView;
    std::int64_t m_categoryIndex { 0 };
};
