#pragma once

#include "platform/foundation/Properties.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

// A category row of the first category page (reuse identifier "QVCategoryTableCell"): the title,
// red on light grey while selected, black on white otherwise. The builder lays it out, connects
// titleLab and calls awakeFromNib.
class QVCategoryTableCell : public ui::TableViewCell {
    CM_PROPERTIES(QVCategoryTableCell, ui::TableViewCell);

public:
    static constexpr const char* ReuseIdentifier = "QVCategoryTableCell";

    static std::shared_ptr<QVCategoryTableCell> create(std::string reuseIdentifier = ReuseIdentifier);

    std::shared_ptr<ui::Label> titleLab() const { return m_titleLab.lock(); }
    void setTitleLab(const std::shared_ptr<ui::Label>& label) { m_titleLab = label; }

    const std::string& title() const { return m_title; }
    // Shown in titleLab only when it differs from the title held.
    void setTitle(const std::string& title);

    // No separator inset; an empty title label.
    void awakeFromNib();
    // A change of state recolours the title (C7 selected, C6 not) and the content (C2, C0).
    void setSelected(bool selected, bool animated) override;

protected:
    explicit QVCategoryTableCell(std::string reuseIdentifier)
        : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
    {
    }
    friend class ui::View;

private:
    std::weak_ptr<ui::Label> m_titleLab;
    std::string m_title;
};
