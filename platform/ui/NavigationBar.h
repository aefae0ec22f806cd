#pragma once

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBarDelegate.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// The bar at the top of a navigation stack: a stack of navigation items, the top one shown
// with its title (or title view), its bar button items, and a back button titled by the item
// below it (that item's back bar button item's title, empty allowed, else its title, else the
// system's "返回"). The bar is StatusBarHeight + ContentHeight points high, its content under
// the status bar; a bottom hairline image view 0.5 points high hangs just under it.
class NavigationBar : public View {
public:
    static constexpr double StatusBarHeight = 20;
    static constexpr double ContentHeight = 44;
    static constexpr double Height = StatusBarHeight + ContentHeight;

    // Application-wide defaults, applied to bars made afterwards.
    struct Appearance {
        std::optional<gfx::Color> barTintColor;
        std::optional<gfx::Color> tintColor;
        std::optional<gfx::TextAttributes> titleTextAttributes;
        std::shared_ptr<gfx::Image> backIndicatorImage;
        std::shared_ptr<gfx::Image> backIndicatorTransitionMaskImage;
        std::shared_ptr<gfx::Image> shadowImage;
        std::shared_ptr<gfx::Image> backgroundImage;
        std::optional<bool> translucent;
    };
    static Appearance& appearance();

    static std::shared_ptr<NavigationBar> create(const gfx::Rect& frame = { 0, 0, 375, Height });

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return m_items; }
    std::shared_ptr<NavigationItem> topItem() const { return m_items.empty() ? nullptr : m_items.back(); }
    std::shared_ptr<NavigationItem> backItem() const { return m_items.size() < 2 ? nullptr : m_items[m_items.size() - 2]; }
    // Asks the delegate first; returns whether the item was pushed.
    bool pushNavigationItem(std::shared_ptr<NavigationItem>, bool animated);
    // Asks the delegate first; returns the popped item or null.
    std::shared_ptr<NavigationItem> popNavigationItem(bool animated);
    void setItems(std::vector<std::shared_ptr<NavigationItem>>, bool animated);

    std::shared_ptr<NavigationBarDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NavigationBarDelegate> delegate) { m_delegate = std::move(delegate); }

    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool);
    std::optional<gfx::Color> barTintColor() const { return m_barTintColor; }
    void setBarTintColor(std::optional<gfx::Color>);
    const gfx::TextAttributes& titleTextAttributes() const { return m_titleAttributes; }
    void setTitleTextAttributes(const gfx::TextAttributes&);
    const std::shared_ptr<gfx::Image>& backIndicatorImage() const { return m_backIndicator; }
    void setBackIndicatorImage(std::shared_ptr<gfx::Image>);
    const std::shared_ptr<gfx::Image>& backIndicatorTransitionMaskImage() const { return m_backIndicatorMask; }
    void setBackIndicatorTransitionMaskImage(std::shared_ptr<gfx::Image> image) { m_backIndicatorMask = std::move(image); }
    // Null: a thin grey line.
    const std::shared_ptr<gfx::Image>& shadowImage() const { return m_shadowImage; }
    void setShadowImage(std::shared_ptr<gfx::Image>);
    // Set, it is drawn in place of the bar's colour (a clear image leaves the bar clear).
    const std::shared_ptr<gfx::Image>& backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(std::shared_ptr<gfx::Image>);

    // The parts, for screens and tests.
    const std::shared_ptr<ImageView>& hairlineImageView() const { return m_hairline; }
    const std::shared_ptr<Label>& titleLabel() const { return m_titleLabel; }
    // The back button's title as shown, or nullopt without a back button.
    std::optional<std::string> backButtonTitle() const;
    // The back button's view (null without one); a tap pops.
    const std::shared_ptr<View>& backButtonView() const { return m_backButton; }
    // The views of the top item's bar button items, left then right, in bar order.
    std::vector<std::shared_ptr<View>> barButtonViews() const;
    // What a tap on the back button does: asks the delegate, then pops.
    void tapBackButton();

    void tintColorDidChange() override;
    void layoutSubviews() override;

protected:
    NavigationBar();
    friend class View;
    void didCreate() override;

private:
    void itemsDidChange();
    void rebuild();
    std::shared_ptr<View> viewForItem(const std::shared_ptr<BarButtonItem>&);
    void updateBackground();

    std::vector<std::shared_ptr<NavigationItem>> m_items;
    std::weak_ptr<NavigationBarDelegate> m_delegate;
    bool m_translucent { true };
    std::optional<gfx::Color> m_barTintColor;
    gfx::TextAttributes m_titleAttributes;
    std::shared_ptr<gfx::Image> m_backIndicator;
    std::shared_ptr<gfx::Image> m_backIndicatorMask;
    std::shared_ptr<gfx::Image> m_shadowImage;
    std::shared_ptr<gfx::Image> m_backgroundImage;

    std::shared_ptr<View> m_background;
    std::shared_ptr<ImageView> m_backgroundImageView;
    std::shared_ptr<ImageView> m_hairline;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<View> m_titleView;
    std::shared_ptr<View> m_backButton;
    std::shared_ptr<Label> m_backLabel;
    std::vector<std::shared_ptr<View>> m_leftViews;
    std::vector<std::shared_ptr<View>> m_rightViews;
};

}
