#pragma once

#include "core/QVBaseTableViewHeaderFooterView.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

// A grey separator header with a red notice line (top 5, left 15). A reused view keeps the
// colour and notice last set on it. Screens register it under its class name.
class QVTableviewSeparateView : public QVBaseTableViewHeaderFooterView {
    CM_PROPERTIES(QVTableviewSeparateView, QVBaseTableViewHeaderFooterView);

public:
    static constexpr double MessageTop = 5;
    static constexpr double MessageLeft = 15;

    static std::shared_ptr<QVTableviewSeparateView> create(std::string reuseIdentifier = std::string(staticClassName()));

    // Fills the content view; C2 until bgColor is set.
    const std::shared_ptr<ui::View>& background() const { return m_background; }
    std::shared_ptr<ui::Label> msgLabel() const { return m_msgLabel.lock(); }
    const std::optional<gfx::Color>& bgColor() const { return m_bgColor; }
    // Colours the background at once.
    void setBgColor(std::optional<gfx::Color>);

protected:
    explicit QVTableviewSeparateView(std::string reuseIdentifier)
        : QVBaseTableViewHeaderFooterView(std::move(reuseIdentifier))
    {
    }
    friend class ui::View;
    void didCreate() override;

private:
    void UI();

    std::shared_ptr<ui::View> m_background;
    std::weak_ptr<ui::Label> m_msgLabel;
    std::optional<gfx::Color> m_bgColor;
};
