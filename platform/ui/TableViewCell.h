#pragma once

#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <string>

namespace ui {

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, Checkmark };
enum class TableViewCellSelectionStyle { None, Default, Gray };
enum class TableViewCellEditingStyle { None, Delete, Insert };

// One row of a table. Its content view holds the labels and the image of its style (made on
// first use) and whatever a subclass adds; the accessory sits at the right. A table reuses
// cells by their reuse identifier and calls prepareForReuse before handing one out again.
class TableViewCell : public View {
public:
    static constexpr double AccessoryWidth = 30;
    static constexpr double EditingIndent = 38;

    static std::shared_ptr<TableViewCell> create(TableViewCellStyle = TableViewCellStyle::Default, std::string reuseIdentifier = {});

    TableViewCellStyle style() const { return m_style; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    // Set by the table for cells built from a registered builder.
    void setReuseIdentifier(std::string id) { m_reuseIdentifier = std::move(id); }

    const std::shared_ptr<View>& contentView() const { return m_contentView; }
    const std::shared_ptr<Label>& textLabel();
    // None for the Default style.
    std::shared_ptr<Label> detailTextLabel();
    // None for the Value2 style.
    std::shared_ptr<ImageView> imageView();

    TableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(TableViewCellAccessoryType);
    // Shown instead of the accessory type's mark.
    const std::shared_ptr<View>& accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<View>);

    TableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle s) { m_selectionStyle = s; }
    const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View>);
    // Shown while selected or highlighted (a light grey view unless set).
    const std::shared_ptr<View>& selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(std::shared_ptr<View>);

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated);
    bool isEditing() const { return m_editing; }
    virtual void setEditing(bool editing, bool animated);

    // The line under the cell; the table sets it.
    gfx::EdgeInsets separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(const gfx::EdgeInsets&);
    const std::shared_ptr<View>& separatorView() const { return m_separator; }

    virtual void prepareForReuse();
    void layoutSubviews() override;

protected:
    TableViewCell(TableViewCellStyle, std::string reuseIdentifier);
    friend class View;
    void didCreate() override;

private:
    void updateSelectionBackground();
    void updateAccessory();

    TableViewCellStyle m_style;
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<Label> m_detailTextLabel;
    std::shared_ptr<ImageView> m_imageView;
    TableViewCellAccessoryType m_accessoryType { TableViewCellAccessoryType::None };
    std::shared_ptr<View> m_accessoryView;
    std::shared_ptr<View> m_shownAccessory;
    TableViewCellSelectionStyle m_selectionStyle { TableViewCellSelectionStyle::Default };
    std::shared_ptr<View> m_backgroundView;
    std::shared_ptr<View> m_selectedBackgroundView;
    bool m_selected { false };
    bool m_highlighted { false };
    bool m_editing { false };
    gfx::EdgeInsets m_separatorInset { 0, 15, 0, 0 };
    std::shared_ptr<View> m_separator;
};

}
