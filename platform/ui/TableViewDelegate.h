#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TableViewCell.h"

#include <optional>
#include <string>

namespace ui {

class TableView;

// Heights, header and footer views, selection and display of a table's rows. Every method is
// optional: heights and views answer "not implemented" (nullopt, null) so the table uses its
// own values; willSelect/willDeselect pass the row through.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<double> heightForHeaderInSection(TableView&, std::ptrdiff_t) { return std::nullopt; }
    virtual std::optional<double> heightForFooterInSection(TableView&, std::ptrdiff_t) { return std::nullopt; }
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, std::ptrdiff_t) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, std::ptrdiff_t) { return nullptr; }

    virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) { }
    virtual void didEndDisplayingCell(TableView&, TableViewCell&, const IndexPath&) { }
    virtual void willDisplayHeaderView(TableView&, View&, std::ptrdiff_t) { }
    virtual void willDisplayFooterView(TableView&, View&, std::ptrdiff_t) { }
    virtual void didEndDisplayingHeaderView(TableView&, View&, std::ptrdiff_t) { }
    virtual void didEndDisplayingFooterView(TableView&, View&, std::ptrdiff_t) { }

    virtual bool shouldHighlightRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    // The row to select instead, or nullopt to select nothing.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& ip) { return ip; }
    virtual std::optional<IndexPath> willDeselectRowAtIndexPath(TableView&, const IndexPath& ip) { return ip; }
    virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) { }
    virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) { }

    virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, const IndexPath&)
    {
        return TableViewCellEditingStyle::Delete;
    }
    virtual std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, const IndexPath&)
    {
        return std::nullopt;
    }
};

}
