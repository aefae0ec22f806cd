/*
 * Shows one tappable cell per tab bar item over a background image view and a thin top line. Any
 * change to items, selection, tint or background rebuilds every cell from scratch and lays the
 * cells out at once. Defaults come from the shared appearance, copied when the bar is created.
 * Taps go to the delegate when one is set; otherwise the bar selects the item itself.
 */
#include "platform/ui/TabBar.h"

#include "platform/ui/detail/TapView.h"

namespace ui {

namespace {
const gfx::Color DefaultBarColor { 0.97, 0.97, 0.97, 1 };
const gfx::Color UnselectedColor { 0.57, 0.57, 0.57, 1 };
const gfx::Color BadgeColor { 1.0, 0.23, 0.19, 1 };
}

TabBar::Appearance& TabBar::appearance()
{
    // Shared by all bars; because didCreate copies from it, later changes affect only bars created
    // afterwards.
    static Appearance shared;
    return shared;
}

std::shared_ptr<TabBar> TabBar::create(const gfx::Rect& frame)
{
    return View::make<TabBar>(frame);
}

void TabBar::didCreate()
{
    auto& look = appearance();
    m_barTintColor = look.barTintColor;
    m_backgroundImage = look.backgroundImage;
    // This runs before m_background exists, which is why tintColorDidChange checks m_background
    // before rebuilding.
    if (look.tintColor)
        setTintColor(look.tintColor);
    m_background = ImageView::create(bounds());
    m_background->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(m_background);
    // The line sits half a point above the bar's top edge, outside its bounds.
    m_topLine = ImageView::create(gfx::Rect(0, -0.5, bounds().width(), 0.5));
    m_topLine->setAutoresizingMask(AutoresizingFlexibleWidth);
    m_topLine->setImage(look.shadowImage ? look.shadowImage : gfx::Image::withColor(gfx::Color(0, 0, 0, 0.3)));
    addSubview(m_topLine);
    rebuild();
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items)
{
    if (m_items == items)
        return;
    m_items = std::move(items);
    std::weak_ptr<View> weakSelf = sharedView();
    for (auto& item : m_items) {
        // Each item reports a change by rebuilding the bar; the weak capture keeps items from
        // holding the bar alive.
        item->setChangeHandler([weakSelf] {
            if (auto self = std::static_pointer_cast<TabBar>(weakSelf.lock()))
                self->rebuild();
        });
    }
    rebuild();
}

void TabBar::setSelectedItem(const std::shared_ptr<TabBarItem>& item)
{
    if (m_selected.lock() == item)
        return;
    m_selected = item;
    rebuild();
}

void TabBar::setBarTintColor(std::optional<gfx::Color> color)
{
    if (m_barTintColor == color)
        return;
    m_barTintColor = color;
    rebuild();
}

void TabBar::setBackgroundImage(std::shared_ptr<gfx::Image> image)
{
    if (m_backgroundImage == image)
        return;
    m_backgroundImage = std::move(image);
    rebuild();
}

void TabBar::tapItem(std::size_t index)
{
    if (index >= m_items.size() || !m_items[index]->isEnabled())
        return;
    // Keeps the bar alive through the delegate call, even if that call drops the bar's last other
    // reference.
    auto protect = sharedView();
    auto item = m_items[index];
    if (auto delegate = m_delegate.lock())
        delegate->didSelectItem(*this, item);
    else
        setSelectedItem(item);
}

std::shared_ptr<Label> TabBar::titleLabelAt(std::size_t index) const
{
    // Out of range gives null; the badge is also null for an item without a badge value.
    return index < m_parts.size() ? m_parts[index].title : nullptr;
}

std::shared_ptr<ImageView> TabBar::imageViewAt(std::size_t index) const
{
    return index < m_parts.size() ? m_parts[index].image : nullptr;
}

std::shared_ptr<Label> TabBar::badgeLabelAt(std::size_t index) const
{
    return index < m_parts.size() ? m_parts[index].badge : nullptr;
}

void TabBar::rebuild()
{
    m_background->setBackgroundColor(m_barTintColor.value_or(DefaultBarColor));
    m_background->setImage(m_backgroundImage);
    // All cells are removed and remade, so views returned earlier by titleLabelAt and its siblings
    // are stale after any rebuild.
    for (auto& cell : m_cells)
        cell->removeFromSuperview();
    m_cells.clear();
    m_parts.clear();
    auto selected = m_selected.lock();
    std::weak_ptr<View> weakSelf = sharedView();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        auto& item = m_items[i];
        bool isSelected = item == selected;
        // The closure captures the index, which stays correct because any change to the items
        // triggers a new rebuild.
        auto cell = detail::TapView::create({}, [weakSelf, i] {
            if (auto self = std::static_pointer_cast<TabBar>(weakSelf.lock()))
                self->tapItem(i);
        });
        Cell parts;
        auto image = isSelected && item->selectedImage() ? item->selectedImage() : item->image();
        parts.image = ImageView::create(image);
        parts.image->setContentMode(ContentMode::Center);
        cell->addSubview(parts.image);
        parts.title = Label::create();
        auto attributes = item->titleTextAttributes(isSelected ? TabBarItem::State::Selected : TabBarItem::State::Normal);
        parts.title->setFont(attributes && attributes->font ? *attributes->font : gfx::Font::systemFontOfSize(10));
        // Item title attributes take precedence; otherwise selected titles use the tint color and
        // the rest use UnselectedColor.
        parts.title->setTextColor(attributes && attributes->color ? *attributes->color : (isSelected ? tintColor() : UnselectedColor));
        parts.title->setTextAlignment(gfx::TextAlignment::Center);
        parts.title->setText(item->title());
        cell->addSubview(parts.title);
        if (item->badgeValue()) {
            parts.badge = Label::create();
            parts.badge->setFont(gfx::Font::systemFontOfSize(11));
            parts.badge->setTextColor(gfx::Color::white());
            parts.badge->setTextAlignment(gfx::TextAlignment::Center);
            parts.badge->setBackgroundColor(BadgeColor);
            parts.badge->setText(*item->badgeValue());
            parts.badge->setClipsToBounds(true);
            cell->addSubview(parts.badge);
        }
        cell->setAlpha(item->isEnabled() ? 1.0 : 0.5);
        addSubview(cell);
        m_cells.push_back(cell);
        m_parts.push_back(parts);
    }
    setNeedsLayout();
    layoutIfNeeded();
}

void TabBar::layoutSubviews()
{
    View::layoutSubviews();
    if (m_cells.empty())
        return;
    // Cells share the width evenly: 375 points and 3 items give 125 each, with the third cell at x
    // 250.
    double width = bounds().width() / double(m_cells.size());
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        m_cells[i]->setFrame({ width * double(i), 0, width, Height });
        auto& parts = m_parts[i];
        parts.image->setFrame({ 0, 4, width, 28 });
        parts.title->setFrame({ 0, 33, width, 14 });
        if (parts.badge) {
            auto size = parts.badge->sizeThatFits({ 0, 0 });
            // An empty badge becomes an 8 point dot; otherwise it is at least 18 wide, or the text
            // width plus 10, so text 20 wide gives 30 by 18. A radius of half the height rounds
            // the ends.
            double w = parts.badge->text().empty() ? 8 : std::max(18.0, size.width + 10);
            double h = parts.badge->text().empty() ? 8 : 18;
            parts.badge->setFrame({ width / 2 + 6, 2, w, h });
            parts.badge->layer()->setCornerRadius(h / 2);
        }
    }
}

void TabBar::tintColorDidChange()
{
    View::tintColorDidChange();
    if (m_background)
        rebuild();
}

void TabBar::setTranslucent(bool translucent)
{
    if (m_translucent == translucent)
        return;
    m_translucent = translucent;
    // The tab bar controller places its screens over or above the bar anew.
    if (auto super = superview())
        super->setNeedsLayout();
}

}
