#pragma once

#include "core/QVBaseViewModel.h"

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

// Base of the table rows: a row fills itself from its view model in bindViewModel.
class QVBaseTableViewCell : public ui::TableViewCell {
public:
    static std::shared_ptr<QVBaseTableViewCell> create(ui::TableViewCellStyle = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = {});

    // Empty here.
    virtual void bindViewModel(const std::shared_ptr<QVBaseViewModel>&) { }

protected:
    QVBaseTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
        : ui::TableViewCell(style, std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
};
