#pragma once

#include "platform/gfx/Color.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace kit {

// One page of an IntroPager: a custom view that fills the page over the page's background
// colour, and a callback run each time the page comes into view.
class IntroPage {
public:
    static std::shared_ptr<IntroPage> pageWithCustomView(std::shared_ptr<ui::View> view)
    {
        auto page = std::make_shared<IntroPage>();
        page->m_customView = std::move(view);
        return page;
    }

    const std::shared_ptr<ui::View>& customView() const { return m_customView; }
    gfx::Color bgColor() const { return m_bgColor; }
    void setBgColor(const gfx::Color& color) { m_bgColor = color; }
    const std::function<void()>& onPageDidAppear() const { return m_onPageDidAppear; }
    void setOnPageDidAppear(std::function<void()> callback) { m_onPageDidAppear = std::move(callback); }

private:
    std::shared_ptr<ui::View> m_customView;
    gfx::Color m_bgColor { gfx::Color::clear() };
    std::function<void()> m_onPageDidAppear;
};

}
