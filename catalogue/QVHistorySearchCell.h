/*
 * Declares the search-history table cell with its reuse identifier and a row height of 44;
 * instances come only from create, which reaches the protected constructor in the default cell
 * style, and didCreate applies the text styling.
 */
#pragma once

#include "core/QVBaseTableViewCell.h"

#include "platform/foundation/Properties.h"

#include <memory>
#include <string>

// A row of the search history: the text in the cell's text label.
class QVHistorySearchCell : public QVBaseTableViewCell {
    CM_PROPERTIES(QVHistorySearchCell, QVBaseTableViewCell);

public:
    static constexpr const char* ReuseIdentifier = "QVHistorySearchCell";
    static constexpr double Height = 44;

    static std::shared_ptr<QVHistorySearchCell> create(std::string reuseIdentifier = ReuseIdentifier);

protected:
    explicit QVHistorySearchCell(std::string reuseIdentifier)
        : QVBaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;
};
