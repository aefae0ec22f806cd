#pragma once

#include "core/QVBaseTableViewCell.h"

#include "platform/foundation/Properties.h"

#include <memory>
#include <string>

// Base of the home list's rows: knows whether the table is showing it (kept by the home screen
// from the table's display callbacks).
class QVHomePageBaseCell : public QVBaseTableViewCell {
    CM_PROPERTIES(QVHomePageBaseCell, QVBaseTableViewCell, (accessor, bool, isVisible, setIsVisible));

public:
    static std::shared_ptr<QVHomePageBaseCell> create(std::string reuseIdentifier = {});

    bool isVisible() const { return m_isVisible; }
    virtual void setIsVisible(bool visible) { m_isVisible = visible; }

protected:
    explicit QVHomePageBaseCell(std::string reuseIdentifier)
        : QVBaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
    {
    }
    friend class ui::View;

private:
    bool m_isVisible { false };
};
