#pragma once

#include "platform/foundation/Object.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

// One tab of a tab bar: title, image, the image while selected, a badge, and the title's
// look per state. Looks not set on the item come from TabBarItem::appearance().
class TabBarItem : public fnd::Object {
public:
    enum class State { Normal, Selected };

    // Application-wide defaults, read whenever an item is drawn.
    struct Appearance {
        std::optional<gfx::TextAttributes> normalTitleTextAttributes;
        std::optional<gfx::TextAttributes> selectedTitleTextAttributes;
    };
    static Appearance& appearance();

    static std::shared_ptr<TabBarItem> create(std::string title = {}, std::shared_ptr<gfx::Image> image = nullptr,
        std::shared_ptr<gfx::Image> selectedImage = nullptr);

    const std::string& title() const { return m_title; }
    void setTitle(std::string);
    const std::shared_ptr<gfx::Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<gfx::Image>);
    // Unset: the image.
    const std::shared_ptr<gfx::Image>& selectedImage() const { return m_selectedImage; }
    void setSelectedImage(std::shared_ptr<gfx::Image>);
    // Unset: no badge; an empty text shows a plain dot.
    const std::optional<std::string>& badgeValue() const { return m_badge; }
    void setBadgeValue(std::optional<std::string>);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool);

    void setTitleTextAttributes(const gfx::TextAttributes&, State);
    // The item's own attributes for the state, else the appearance's; nullopt when neither.
    std::optional<gfx::TextAttributes> titleTextAttributes(State) const;

    // The bar that shows the item listens here to redraw.
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    TabBarItem() = default;
    void changed();

    std::string m_title;
    std::shared_ptr<gfx::Image> m_image;
    std::shared_ptr<gfx::Image> m_selectedImage;
    std::optional<std::string> m_badge;
    bool m_enabled { true };
    std::optional<gfx::TextAttributes> m_normalAttributes;
    std::optional<gfx::TextAttributes> m_selectedAttributes;
    std::function<void()> m_changed;
};

}
