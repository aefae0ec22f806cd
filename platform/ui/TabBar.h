#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarDelegate.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <vector>

namespace ui {

// The bar of tabs at the bottom of a tab bar controller: one equal-width cell per item with its
// image (the selected image while selected) over its title, and a red badge at the image's
// top-right. Title colours come from the item's text attributes per state, else the tint colour
// for the selected item and grey for the others.
class TabBar : public View {
public:
    static constexpr double Height = 49;

    // Application-wide defaults, applied to bars made afterwards.
    struct Appearance {
        std::optional<gfx::Color> tintColor;
        std::optional<gfx::Color> barTintColor;
        std::shared_ptr<gfx::Image> backgroundImage;
        std::shared_ptr<gfx::Image> shadowImage;
    };
    static Appearance& appearance();

    static std::shared_ptr<TabBar> create(const gfx::Rect& frame = { 0, 0, 375, Height });

    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<TabBarItem>>);
    std::shared_ptr<TabBarItem> selectedItem() const { return m_selected.lock(); }
    void setSelectedItem(const std::shared_ptr<TabBarItem>&);

    std::shared_ptr<TabBarDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TabBarDelegate> delegate) { m_delegate = std::move(delegate); }

    std::optional<gfx::Color> barTintColor() const { return m_barTintColor; }
    void setBarTintColor(std::optional<gfx::Color>);
    const std::shared_ptr<gfx::Image>& backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(std::shared_ptr<gfx::Image>);
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool);

    // What a touch on an item does: tells the delegate (which selects).
    void tapItem(std::size_t index);
    // The cell views, in item order, and the parts of one cell.
    const std::vector<std::shared_ptr<View>>& itemViews() const { return m_cells; }
    std::shared_ptr<Label> titleLabelAt(std::size_t index) const;
    std::shared_ptr<ImageView> imageViewAt(std::size_t index) const;
    // Null without a badge.
    std::shared_ptr<Label> badgeLabelAt(std::size_t index) const;

    void layoutSubviews() override;
    void tintColorDidChange() override;

protected:
    TabBar() = default;
    friend class View;
    void didCreate() override;

private:
    struct Cell {
        std::shared_ptr<ImageView> image;
        std::shared_ptr<Label> title;
        std::shared_ptr<Label> badge;
    };
    void rebuild();

    std::vector<std::shared_ptr<TabBarItem>> m_items;
    std::weak_ptr<TabBarItem> m_selected;
    std::weak_ptr<TabBarDelegate> m_delegate;
    std::optional<gfx::Color> m_barTintColor;
    std::shared_ptr<gfx::Image> m_backgroundImage;
    bool m_translucent { true };
    std::shared_ptr<ImageView> m_background;
    std::shared_ptr<ImageView> m_topLine;
    std::vector<std::shared_ptr<View>> m_cells;
    std::vector<Cell> m_parts;
};

}
