#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <string>

namespace ui {

// A section header or footer that a table reuses by identifier; the table makes one with the
// section's title when the delegate gives a title but no view. The text label is inset 15 points
// on each side and takes the whole height.
class TableViewHeaderFooterView : public View {
public:
    static constexpr double TextInset = 15;

    static std::shared_ptr<TableViewHeaderFooterView> create(std::string reuseIdentifier = {});
    // How much taller than its first line `text` is in the text label's own font, laid out in a
    // view `width` wide (lines break at "\n" and wrap at the label's width); 0 for one line.
    static double heightBeyondFirstLine(const std::string& text, double width);

    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifier(std::string id) { m_reuseIdentifier = std::move(id); }
    const std::shared_ptr<View>& contentView() const { return m_contentView; }
    const std::shared_ptr<Label>& textLabel() const { return m_textLabel; }

    virtual void prepareForReuse() { }
    void layoutSubviews() override;

protected:
    explicit TableViewHeaderFooterView(std::string reuseIdentifier);
    friend class View;
    void didCreate() override;

private:
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
};

}
