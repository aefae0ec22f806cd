/*
 * Builds a cell whose content view fills its bounds, with an optional background view at the very
 * back and an optional selected-background view. The selected-background view sits just below the
 * content view and is in the view tree only while the cell is selected or highlighted.
 * layoutSubviews keeps all three at the cell's bounds.
 */
#include "platform/ui/CollectionViewCell.h"

namespace ui {

std::shared_ptr<CollectionViewCell> CollectionViewCell::create(const gfx::Rect& frame) { return View::make<CollectionViewCell>(frame); }

void CollectionViewCell::didCreate()
{
    // Starts at the cell's current bounds; layoutSubviews keeps it at full size afterwards.
    m_contentView = View::create(bounds());
    addSubview(m_contentView);
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    // Passing the view already in use does nothing, so it is not removed and inserted again.
    if (view == m_backgroundView)
        return;
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    // Index 0 puts the background behind the content view and every other subview.
    if (m_backgroundView)
        insertSubview(m_backgroundView, 0);
    setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    if (view == m_selectedBackgroundView)
        return;
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = std::move(view);
    // A new view is inserted at once if the cell is already selected or highlighted.
    updateBackground();
}

void CollectionViewCell::updateBackground()
{
    if (!m_selectedBackgroundView)
        return;
    if (m_selected || m_highlighted) {
        // Placed below the content view so it shows behind the item's views. Its frame is set here
        // as well as in layoutSubviews, so a view added between layouts still fills the cell.
        insertSubviewBelow(m_selectedBackgroundView, m_contentView);
        m_selectedBackgroundView->setFrame(bounds());
    } else {
        m_selectedBackgroundView->removeFromSuperview();
    }
}

void CollectionViewCell::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    updateBackground();
}

void CollectionViewCell::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    updateBackground();
}

void CollectionViewCell::prepareForReuse()
{
    // Clears both flags, so a pooled cell starts unselected and unhighlighted.
    setSelected(false);
    setHighlighted(false);
}

void CollectionViewCell::layoutSubviews()
{
    View::layoutSubviews();
    m_contentView->setFrame(bounds());
    if (m_backgroundView)
        m_backgroundView->setFrame(bounds());
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setFrame(bounds());
}

}
