#pragma once

#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

class SAShareBaseActivity;

namespace ui {
class CollectionView;
class Constraint;
}

// The share sheet: the share targets as tiles in a paged grid, and a cancel control. Built by
// the nib "SAShareView"; choosing a tile runs its target and closes the popup that shows the sheet.
class SAShareView : public ui::View, public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
public:
    // The first object of the nib "SAShareView", as wide as the main screen.
    static std::shared_ptr<SAShareView> newFromNib();
    // The size of the first object of the nib "SAShareViewCell".
    static gfx::Size getCellSize();

    const std::vector<std::shared_ptr<SAShareBaseActivity>>& shareObjects() const { return m_shareObjects; }
    // A different array is stored and the tiles reload.
    void setShareObjects(std::vector<std::shared_ptr<SAShareBaseActivity>>);
    void loadShareObjects(std::vector<std::shared_ptr<SAShareBaseActivity>> objects) { setShareObjects(std::move(objects)); }

    std::shared_ptr<ui::CollectionView> collectionView() const { return m_collectionView.lock(); }
    // Outlet: when it changes, the sheet becomes the collection's data source and delegate, sets
    // up its paged grid (top offset 10, gaps 29 (20 on screens under 375 wide) and 10, the tile's
    // size) and registers the nib "SAShareViewCell" under that reuse identifier.
    void setCollectionView(const std::shared_ptr<ui::CollectionView>&);
    std::shared_ptr<ui::Constraint> contentHeightConst() const { return m_contentHeightConst.lock(); }
    void setContentHeightConst(const std::shared_ptr<ui::Constraint>& c) { m_contentHeightConst = c; }

    // Closes the popup that shows the sheet.
    void onCancelAction(const std::shared_ptr<fnd::Object>& sender = nullptr);

    std::ptrdiff_t numberOfItemsInSection(ui::CollectionView&, std::ptrdiff_t) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
    // Deselects the tile, runs its target, then closes the sheet.
    void didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;

protected:
    SAShareView() = default;
    friend class ui::View;
    // Follows the main screen's width.
    void layoutSubviews() override;

private:
    std::vector<std::shared_ptr<SAShareBaseActivity>> m_shareObjects;
    std::weak_ptr<ui::CollectionView> m_collectionView;
    std::weak_ptr<ui::Constraint> m_contentHeightConst;
};

// Registers the nibs "SAShareView" and "SAShareViewCell".
void registerShareSheetNibs();
