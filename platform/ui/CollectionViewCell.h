/*
 * Declares a cell whose selected and highlighted flags decide whether the selected-background view
 * is in the view tree; both setters ignore values that are unchanged.
 */
#pragma once

#include "platform/ui/CollectionReusableView.h"

namespace ui {

// One item of a collection: a content view for the item's views, and background views for
// the normal and the selected state.
class CollectionViewCell : public CollectionReusableView {
public:
    static std::shared_ptr<CollectionViewCell> create(const gfx::Rect& frame = {});

    const std::shared_ptr<View>& contentView() const { return m_contentView; }
    const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View>);
    const std::shared_ptr<View>& selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(std::shared_ptr<View>);

    bool isSelected() const { return m_selected; }
    // Virtual; an override that skips this version leaves the selected-background view out of step
    // with the flag.
    virtual void setSelected(bool);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool);

    void prepareForReuse() override;
    void layoutSubviews() override;

protected:
    CollectionViewCell() = default;
    friend class View;
    void didCreate() override;

private:
    void updateBackground();

    // Set in didCreate, and from then on not null.
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<View> m_backgroundView;
    std::shared_ptr<View> m_selectedBackgroundView;
    bool m_selected { false };
    bool m_highlighted { false };
};

}
