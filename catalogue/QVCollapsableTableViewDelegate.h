#pragma once

#include "platform/foundation/Object.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The screen that owns a collapsible table. The first four members are required; the optional
// ones answer "not answered" by default: no single-open rule, the table's own row and header
// heights, and selections that go nowhere.
class QVCollapsableTableViewDelegate {
public:
    virtual ~QVCollapsableTableViewDelegate() = default;

    // The section models in section order (elements that do not adopt
    // QVCollapsableSectionItemProtocol have no rows); empty for none.
    virtual std::vector<std::shared_ptr<fnd::Object>> collapsableTableData() = 0;
    virtual std::shared_ptr<ui::TableView> collapsableTableView() = 0;
    virtual std::string sectionHeaderReuseIdentifier() = 0;
    virtual std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) = 0;

    virtual std::optional<bool> singleOpenSelectionOnly() { return std::nullopt; }
    virtual std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return std::nullopt; }
    virtual std::optional<double> heightForHeaderInSection(ui::TableView&, std::ptrdiff_t) { return std::nullopt; }
    virtual void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { }
    virtual void didSelectHeaderAtSection(ui::TableView&, std::ptrdiff_t) { }
};
