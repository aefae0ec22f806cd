#pragma once

#include "platform/ui/View.h"

namespace ui {

// A spinner of twelve fading spokes, turning once a second while animating. Gray and white
// are 20 points square, white-large 37.
class ActivityIndicatorView : public View {
public:
    enum class Style { WhiteLarge, White, Gray };

    static std::shared_ptr<ActivityIndicatorView> create(Style = Style::White);

    Style activityIndicatorViewStyle() const { return m_style; }
    // Also resets the colour to the style's and the size to the style's.
    void setActivityIndicatorViewStyle(Style);
    gfx::Color color() const { return m_color; }
    void setColor(const gfx::Color&);
    // Hidden while stopped (true at first).
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    static constexpr const char* SpinAnimationKey = "spin";

    gfx::Size sizeThatFits(gfx::Size) const override;
    gfx::Size intrinsicContentSize() const override { return sizeThatFits({}); }
    void drawRect(gfx::Painter&, const gfx::Rect&) override;
    void didMoveToWindow() override;

protected:
    explicit ActivityIndicatorView(Style);
    friend class View;
    void didCreate() override;

private:
    void addSpin();

    Style m_style;
    gfx::Color m_color;
    bool m_hidesWhenStopped { true };
    bool m_animating { false };
};

}
