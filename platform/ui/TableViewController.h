#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <optional>
#include <string>
#include <vector>

namespace ui {

// A screen whose view is a table, with the controller as its data source and delegate. Without
// overrides it shows static sections: cells built in advance, as a storyboard's static table
// holds them (each row as high as its cell's frame).
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    struct StaticSection {
        std::optional<std::string> headerTitle;
        std::optional<std::string> footerTitle;
        std::vector<std::shared_ptr<TableViewCell>> cells;
    };

    static std::shared_ptr<TableViewController> create(TableViewStyle = TableViewStyle::Plain);

    TableViewStyle style() const { return m_style; }
    // Loads the view first.
    std::shared_ptr<TableView> tableView();
    // Deselects the rows as the screen appears.
    bool clearsSelectionOnViewWillAppear() const { return m_clearsSelection; }
    void setClearsSelectionOnViewWillAppear(bool v) { m_clearsSelection = v; }

    const std::vector<StaticSection>& staticSections() const { return m_static; }
    void setStaticSections(std::vector<StaticSection>);

    void loadView() override;
    void viewWillAppear(bool animated) override;

    std::ptrdiff_t numberOfSectionsInTableView(TableView&) override;
    std::ptrdiff_t numberOfRowsInSection(TableView&, std::ptrdiff_t) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) override;
    std::optional<std::string> titleForHeaderInSection(TableView&, std::ptrdiff_t) override;
    std::optional<std::string> titleForFooterInSection(TableView&, std::ptrdiff_t) override;
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) override;

protected:
    explicit TableViewController(TableViewStyle);

private:
    TableViewStyle m_style;
    bool m_clearsSelection { true };
    std::vector<StaticSection> m_static;
};

}
