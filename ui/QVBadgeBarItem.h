#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "ui/MessageBadge.h"

#include <memory>

// A navigation-bar button with an icon and a dot: a 38 x 38 custom view holding a custom-type
// button that fills it and, above it, a 10-point badge at (28, 6), hidden at first. Taps go to
// the button, which runs the item's Command.
class QVBadgeBarItem : public ui::BarButtonItem {
public:
    static std::shared_ptr<QVBadgeBarItem> badgeBarItem();

    const std::shared_ptr<MessageBadge>& badge() const { return m_badge; }
    const std::shared_ptr<ui::Button>& btn() const { return m_btn; }

    bool haveBadge() const { return m_haveBadge; }
    void setHaveBadge(bool);
    bool badgeHaveBorder() const { return m_badgeHaveBorder; }
    void setBadgeHaveBorder(bool);
    const std::shared_ptr<gfx::Image>& iconImage() const { return m_iconImage; }
    // The button's image for the normal state.
    void setIconImage(std::shared_ptr<gfx::Image>);

    // The item's Command is the button's: it runs on a tap of the button and decides whether the
    // button is enabled.
    std::shared_ptr<rx::Command<>> rac_command() const;
    void setRac_command(std::shared_ptr<rx::Command<>>);

protected:
    QVBadgeBarItem() = default;

private:
    std::shared_ptr<MessageBadge> m_badge;
    std::shared_ptr<ui::Button> m_btn;
    bool m_haveBadge { false };
    bool m_badgeHaveBorder { false };
    std::shared_ptr<gfx::Image> m_iconImage;
};
