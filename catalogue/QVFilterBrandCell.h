#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

// A brand row of the filter panel (reuse identifier "QVFilterBrandCell"). While selected it shows
// its tick, a red title and a near-white background; otherwise a black title on light grey.
class QVFilterBrandCell : public ui::TableViewCell {
public:
    static constexpr const char* ReuseIdentifier = "QVFilterBrandCell";
    static constexpr double RowHeight = 44;

    // The row as the "Search" storyboard's prototype builds it.
    static std::shared_ptr<QVFilterBrandCell> create(const std::string& reuseIdentifier = ReuseIdentifier);

    std::shared_ptr<ui::ImageView> pickerImageView() const { return m_pickerImageView.lock(); }
    void setPickerImageView(const std::shared_ptr<ui::ImageView>& v) { m_pickerImageView = v; }
    std::shared_ptr<ui::Label> titleLab() const { return m_titleLab.lock(); }
    void setTitleLab(const std::shared_ptr<ui::Label>& v) { m_titleLab = v; }

    // Kept and shown in titleLab.
    const std::string& title() const { return m_title; }
    void setTitle(std::string title);

    void setSelected(bool selected, bool animated) override;

protected:
    explicit QVFilterBrandCell(std::string reuseIdentifier) : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) { }
    friend class ui::View;
    void didCreate() override;

private:
    void showSelection(bool selected);

    std::weak_ptr<ui::ImageView> m_pickerImageView;
    std::weak_ptr<ui::Label> m_titleLab;
    std::string m_title;
};
