#pragma once

#include "catalogue/QVCategoryPageController.h"
#include "catalogue/QVCategoryV2ListViewModel.h"
#include "catalogue/QVCollapsableTableViewDelegate.h"
#include "catalogue/QVCollapsableTableViewObject.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The all-goods page of the catalogue tab (root of "CategoryV2Navigation" of "Category"): the
// parent categories as collapsible section headers (one open at a time) with their child
// categories as rows, beside the grid of the chosen category's brands. Opening a parent shows
// the brands of its chosen child (or its own when it has none); choosing a child shows the
// child's. See QVCategoryPageController for the searches and the refresh rule.
class QVCategoryV2Controller : public QVCategoryPageController, public QVCollapsableTableViewDelegate {
    CM_PROPERTIES(QVCategoryV2Controller, QVCategoryPageController);

public:
    static std::shared_ptr<QVCategoryV2Controller> create();

    std::shared_ptr<QVCategoryV2ListViewModel> viewModel() const
    {
        return std::dynamic_pointer_cast<QVCategoryV2ListViewModel>(QVBaseViewController::viewModel());
    }

    // Outlet, connected by the scene.
    std::shared_ptr<ui::TableView> categoryTableView() const { return m_categoryTableView.lock(); }
    void setCategoryTableView(const std::shared_ptr<ui::TableView>& v) { m_categoryTableView = v; }
    // Data source and delegate of the table; made when the view loads.
    const std::shared_ptr<QVCollapsableTableViewObject>& categoryTableViewObj() const { return m_categoryTableViewObj; }

    // The brands the grid shows; none at first.
    const Brands& currentBrands() const { return m_currentBrands; }
    // Other brands than those shown: kept, the grid back at its top and reloaded.
    void setCurrentBrands(Brands brands);
    Brands shownBrands() const override { return m_currentBrands; }

    void viewDidLoad() override;
    void bindViewModel() override;

    // The node at that row of that section; null outside the tree.
    std::shared_ptr<QVCategoryV2Object> categoryItemAtIndexPath(const ui::IndexPath&) const;

    // Collapsible table.
    std::vector<std::shared_ptr<fnd::Object>> collapsableTableData() override;
    std::shared_ptr<ui::TableView> collapsableTableView() override { return categoryTableView(); }
    std::string sectionHeaderReuseIdentifier() override;
    std::optional<bool> singleOpenSelectionOnly() override { return true; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    // Marks the child (and unmarks its siblings) and shows its brands.
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    // Shows the brands of the opened parent's chosen child, scrolled to the top, or the parent's
    // own when it has no children or was closed.
    void didSelectHeaderAtSection(ui::TableView&, std::ptrdiff_t section) override;

protected:
    QVCategoryV2Controller() = default;

    std::shared_ptr<FetchCommand> categoryCommand() override;
    std::shared_ptr<ui::TableView> categoryTable() const override { return categoryTableView(); }
    bool hasCategories() const override;
    void categoriesDidLoad() override;

private:
    std::shared_ptr<QVCategoryV2ViewModel> sectionAt(std::ptrdiff_t section) const;

    std::weak_ptr<ui::TableView> m_categoryTableView;
    std::shared_ptr<QVCollapsableTableViewObject> m_categoryTableViewObj;
    Brands m_currentBrands;
};
