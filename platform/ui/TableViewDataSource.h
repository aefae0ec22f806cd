#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

#include <optional>
#include <string>
#include <vector>

namespace ui {

class TableView;

// Gives a table its sections, rows and cells. Rows and cells are required; the rest is optional
// and its defaults answer "not implemented" (nullopt, empty).
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual std::ptrdiff_t numberOfSectionsInTableView(TableView&) { return 1; }
    virtual std::ptrdiff_t numberOfRowsInSection(TableView&, std::ptrdiff_t section) = 0;
    // A null cell is replaced by an empty one.
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) = 0;
    virtual std::optional<std::string> titleForHeaderInSection(TableView&, std::ptrdiff_t) { return std::nullopt; }
    virtual std::optional<std::string> titleForFooterInSection(TableView&, std::ptrdiff_t) { return std::nullopt; }
    // The titles of the index at the right; empty: no index.
    virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView&) { return {}; }
    virtual std::ptrdiff_t sectionForSectionIndexTitle(TableView&, const std::string& title, std::ptrdiff_t index)
    {
        (void)title;
        return index;
    }
    virtual bool canEditRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    // Not implemented by default: then rows offer no swipe to delete.
    virtual bool respondsToCommitEditingStyle() const { return false; }
    virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) { }
};

}
