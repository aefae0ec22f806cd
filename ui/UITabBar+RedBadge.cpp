/*
 * Keeps no list of its own. The dots are the bar's QVTabBarRedDot subviews, gathered by dotsOf and
 * ordered by the item index stored in each, so badgeAtIndex maps an item index to a dot by
 * position.
 */
#include "ui/UITabBar+RedBadge.h"

#include "platform/ui/Layer.h"
#include "ui/UIColor+TRBK.h"

#include <algorithm>
#include <vector>

namespace {

// A dot knows its item, so that the bar's subviews are the list of dots.
class QVTabBarRedDot final : public ui::View {
public:
    static std::shared_ptr<QVTabBarRedDot> create(const gfx::Rect& frame, std::size_t index)
    {
        auto dot = View::make<QVTabBarRedDot>(frame);
        dot->m_index = index;
        return dot;
    }
    std::size_t index() const { return m_index; }

private:
    QVTabBarRedDot() = default;
    friend class ui::View;
    std::size_t m_index { 0 };
};

// Sorting by the stored index rather than by subview order keeps each position matched to its
// item, whatever order the subviews are in.
std::vector<std::shared_ptr<QVTabBarRedDot>> dotsOf(const ui::TabBar& bar)
{
    std::vector<std::shared_ptr<QVTabBarRedDot>> dots;
    for (auto& view : bar.subviews()) {
        if (auto dot = std::dynamic_pointer_cast<QVTabBarRedDot>(view))
            dots.push_back(std::move(dot));
    }
    std::sort(dots.begin(), dots.end(), [](auto& a, auto& b) { return a->index() < b->index(); });
    return dots;
}

}

void addRedBadge(ui::TabBar& bar)
{
    // Old dots are removed first, so repeated calls never stack two dots over one item.
    for (auto& dot : dotsOf(bar))
        dot->removeFromSuperview();
    std::size_t count = bar.items().size();
    if (count == 0)
        return;
    // Worked example: a 375-point bar with 5 items gives 75-point items, and dot 2 starts at 45 +
    // 150 = 195.
    double itemWidth = bar.frame().size.width / static_cast<double>(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto dot = QVTabBarRedDot::create({ itemWidth * 3 / 5 + static_cast<double>(i) * itemWidth, 9, 10, 10 }, i);
        // A radius of 5 on a 10-point square, with clipping, makes the circle.
        dot->layer()->setCornerRadius(5);
        dot->setBackgroundColor(C7());
        dot->setClipsToBounds(true);
        dot->setHidden(true);
        bar.addSubview(dot);
    }
}

std::shared_ptr<ui::View> badgeAtIndex(ui::TabBar& bar, std::size_t index)
{
    auto dots = dotsOf(bar);
    // Dots are made only when none exist, so a bar that later gains items keeps the old count
    // until addRedBadge is called directly.
    if (dots.empty()) {
        addRedBadge(bar);
        dots = dotsOf(bar);
    }
    if (index >= dots.size())
        return nullptr;
    return dots[index];
}

void showRedBadgeAtIndex(ui::TabBar& bar, std::size_t index)
{
    if (auto dot = badgeAtIndex(bar, index))
        dot->setHidden(false);
}

void hideRedBadgeAtIndex(ui::TabBar& bar, std::size_t index)
{
    if (auto dot = badgeAtIndex(bar, index))
        dot->setHidden(true);
}
