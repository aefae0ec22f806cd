#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <string>

namespace ui {

// A section header or footer that a table reuses by identifier; the table makes one with the
// section's title when the delegate gives a title but no view.
class TableViewHeaderFooterView : public View {
public:
    static std::shared_ptr<TableViewHeaderFooterView> create(std::string reuseIdentifier = {});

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
