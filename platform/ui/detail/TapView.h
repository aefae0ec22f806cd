#pragma once

#include "platform/ui/View.h"

#include <functional>

namespace ui::detail {

// A plain view that runs onTap when a touch ends inside it (bar buttons, tabs, alert buttons).
class TapView : public View {
public:
    static std::shared_ptr<TapView> create(const gfx::Rect& frame, std::function<void()> onTap);
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    void touchesBegan(const TouchSet&, const Event&) override { }
    void touchesEnded(const TouchSet&, const Event&) override;

protected:
    TapView() = default;
    friend class ui::View;

private:
    std::function<void()> m_onTap;
};

}
