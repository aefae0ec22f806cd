#pragma once

#include "catalogue/QVCategoryV2Object.h"

#include "platform/foundation/Properties.h"
#include "platform/rx/SerialDisposable.h"
#include "platform/ui/TableViewCell.h"
#include "ui/QVIBLabel.h"

#include <memory>

// A child category row of the second category page (reuse identifier "QVCategoryV2TableCell").
// It follows its node's isSelected until it is reused: selected shows the mark (stateView), a
// red title and a light grey background; otherwise no mark, a black title, background C13. The
// builder lays it out, connects the outlets and calls awakeFromNib.
class QVCategoryV2TableCell : public ui::TableViewCell {
    CM_PROPERTIES(QVCategoryV2TableCell, ui::TableViewCell);

public:
    static constexpr const char* ReuseIdentifier = "QVCategoryV2TableCell";

    static std::shared_ptr<QVCategoryV2TableCell> create(std::string reuseIdentifier = ReuseIdentifier);

    std::shared_ptr<QVIBLabel> titleLab() const { return m_titleLab.lock(); }
    void setTitleLab(const std::shared_ptr<QVIBLabel>& label) { m_titleLab = label; }
    std::shared_ptr<ui::View> stateView() const { return m_stateView.lock(); }
    void setStateView(const std::shared_ptr<ui::View>& view) { m_stateView = view; }
    std::shared_ptr<ui::View> bottomLine() const { return m_bottomLine.lock(); }
    void setBottomLine(const std::shared_ptr<ui::View>& view) { m_bottomLine = view; }

    const std::shared_ptr<QVCategoryV2Object>& item() const { return m_item; }
    // Keeps the node, shows its title and follows its isSelected (the current value first).
    void setItem(std::shared_ptr<QVCategoryV2Object> item);

    // No separator inset; the held item's title (none yet); the mark hidden.
    void awakeFromNib();
    void prepareForReuse() override;

protected:
    explicit QVCategoryV2TableCell(std::string reuseIdentifier)
        : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
    {
    }
    friend class ui::View;

private:
    void showSelected(bool selected);

    std::weak_ptr<QVIBLabel> m_titleLab;
    std::weak_ptr<ui::View> m_stateView;
    std::weak_ptr<ui::View> m_bottomLine;
    std::shared_ptr<QVCategoryV2Object> m_item;
    std::shared_ptr<rx::SerialDisposable> m_selectionBinding = rx::SerialDisposable::create();
};
