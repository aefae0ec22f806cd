#pragma once

#include "platform/foundation/Properties.h"
#include "platform/ui/TableView.h"

#include <memory>

// The home list's table (grouped: its one section header, the banner carousel, scrolls away with
// the rows).
class QVHomePageTableView : public ui::TableView {
public:
    static std::shared_ptr<QVHomePageTableView> create(const gfx::Rect& frame = {});

    // Sets "isVisible" on every section header and footer that answers it: YES when its
    // rectangle meets the table's bounds, else NO.
    void checkVisibleSections();

protected:
    QVHomePageTableView() : ui::TableView(ui::TableViewStyle::Grouped) { }
    friend class ui::View;
};
