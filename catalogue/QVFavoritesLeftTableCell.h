#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

// A brand row of the favourites (reuse identifier "QVFavoritesLeftTableCell"): the brand's name
// and a line at the row's right edge. Selected, it turns grey with a red title and its edge line
// takes the goods side's grey, so the chosen brand opens onto its goods.
class QVFavoritesLeftTableCell : public ui::TableViewCell {
public:
    static constexpr const char* ReuseIdentifier = "QVFavoritesLeftTableCell";
    static constexpr double RowHeight = 50;

    // The row as the "Product" storyboard's prototype builds it (awakeFromNib included).
    static std::shared_ptr<QVFavoritesLeftTableCell> create(const std::string& reuseIdentifier = ReuseIdentifier);

    std::shared_ptr<ui::Label> titleLab() const { return m_titleLab.lock(); }
    void setTitleLab(const std::shared_ptr<ui::Label>& v) { m_titleLab = v; }
    std::shared_ptr<ui::View> edgeLine() const { return m_edgeLine.lock(); }
    void setEdgeLine(const std::shared_ptr<ui::View>& v) { m_edgeLine = v; }

    const std::string& title() const { return m_title; }
    // Shown when it differs from the current title.
    void setTitle(std::string title);

    // Empties the title label; no separator inset or layout margins.
    void awakeFromNib();
    void setSelected(bool selected, bool animated) override;

protected:
    explicit QVFavoritesLeftTableCell(std::string reuseIdentifier)
        : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;

private:
    void showSelection(bool selected);

    std::weak_ptr<ui::Label> m_titleLab;
    std::weak_ptr<ui::View> m_edgeLine;
    std::string m_title;
};
