#pragma once

#include "core/QVBaseViewModel.h"

#include "platform/ui/TableViewHeaderFooterView.h"

#include <memory>
#include <string>

// Base of the table section headers and footers, filled from a view model like the rows.
class QVBaseTableViewHeaderFooterView : public ui::TableViewHeaderFooterView {
public:
    static std::shared_ptr<QVBaseTableViewHeaderFooterView> create(std::string reuseIdentifier = {});

    // Run by nib builders once the view is set up: the content view then follows the view's size
    // in both directions.
    virtual void awakeFromNib();
    // Empty here.
    virtual void bindViewModel(const std::shared_ptr<QVBaseViewModel>&) { }

protected:
    explicit QVBaseTableViewHeaderFooterView(std::string reuseIdentifier)
        : ui::TableViewHeaderFooterView(std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
};
