#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

// A spec (规格) row under a series of the filter panel (reuse identifier "QVFilterSeriesCell").
// Selection changes nothing of its look.
class QVFilterSeriesCell : public ui::TableViewCell {
public:
    static constexpr const char* ReuseIdentifier = "QVFilterSeriesCell";
    static constexpr double RowHeight = 40;

    // The row as the "Search" storyboard's prototype builds it.
    static std::shared_ptr<QVFilterSeriesCell> create(const std::string& reuseIdentifier = ReuseIdentifier);

    std::shared_ptr<ui::Label> titleLab() const { return m_titleLab.lock(); }
    void setTitleLab(const std::shared_ptr<ui::Label>& v) { m_titleLab = v; }

    // Kept and shown in titleLab.
    const std::string& title() const { return m_title; }
    void setTitle(std::string title);

protected:
    explicit QVFilterSeriesCell(std::string reuseIdentifier) : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) { }
    friend class ui::View;
    void didCreate() override;

private:
    std::weak_ptr<ui::Label> m_titleLab;
    std::string m_title;
};
