#pragma once

#include "core/QVBaseTableViewCell.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

// A row with a main label on the left and a detail label on the right, laid out as its
// interface file lays them out; the screen sets their texts. Registered under its class name.
class QVDefaultCell : public QVBaseTableViewCell {
    CM_PROPERTIES(QVDefaultCell, QVBaseTableViewCell);

public:
    static constexpr double SideMargin = 15;

    static std::shared_ptr<QVDefaultCell> create(std::string reuseIdentifier = std::string(staticClassName()));

    std::shared_ptr<ui::Label> qvLabel() const { return m_qvLabel.lock(); }
    std::shared_ptr<ui::Label> qvDetailLable() const { return m_qvDetailLable.lock(); }

protected:
    explicit QVDefaultCell(std::string reuseIdentifier)
        : QVBaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;

private:
    std::weak_ptr<ui::Label> m_qvLabel;
    std::weak_ptr<ui::Label> m_qvDetailLable;
};
