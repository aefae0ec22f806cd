#pragma once

#include "platform/foundation/Object.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// What a navigation bar shows for one screen: a title or title view, items on either side, and
// the back button that the next screen's bar shows to come back here.
class NavigationItem : public fnd::Object {
public:
    static std::shared_ptr<NavigationItem> create(std::string title = {});

    const std::string& title() const { return m_title; }
    void setTitle(std::string);
    const std::shared_ptr<View>& titleView() const { return m_titleView; }
    void setTitleView(std::shared_ptr<View>);

    // The first of the items, or null.
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return m_left.empty() ? nullptr : m_left.front(); }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem>);
    const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return m_left; }
    // From the outer edge inwards.
    void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>>);
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return m_right.empty() ? nullptr : m_right.front(); }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem>);
    const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return m_right; }
    void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>>);

    // Shown on the bar of the screen above this one; its title may be empty (arrow only).
    const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return m_back; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem>);
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool);

    // The bar that shows the item listens here to redraw.
    void setChangeHandler(std::function<void()> handler);

private:
    NavigationItem() = default;
    void changed();
    void watch(const std::shared_ptr<BarButtonItem>&);

    std::string m_title;
    std::shared_ptr<View> m_titleView;
    std::vector<std::shared_ptr<BarButtonItem>> m_left;
    std::vector<std::shared_ptr<BarButtonItem>> m_right;
    std::shared_ptr<BarButtonItem> m_back;
    bool m_hidesBackButton { false };
    std::function<void()> m_changed;
};

}
