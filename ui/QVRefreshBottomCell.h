#pragma once

#include "core/QVBaseTableViewCell.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/ActivityIndicatorView.h"

#include <memory>
#include <string>

// The paging row at the end of a paged list: a running grey spinner centred in the row. List
// screens register it under its class name and, when the table is about to show it, load the
// next page.
class QVRefreshBottomCell : public QVBaseTableViewCell {
    CM_PROPERTIES(QVRefreshBottomCell, QVBaseTableViewCell);

public:
    static std::shared_ptr<QVRefreshBottomCell> create(std::string reuseIdentifier = std::string(staticClassName()));

    std::shared_ptr<ui::ActivityIndicatorView> activityIndicatorView() const { return m_activityIndicatorView.lock(); }

    // Starts the spinner again, so that a reused row always shows it running.
    void prepareForReuse() override;

protected:
    explicit QVRefreshBottomCell(std::string reuseIdentifier)
        : QVBaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;

private:
    std::weak_ptr<ui::ActivityIndicatorView> m_activityIndicatorView;
};
