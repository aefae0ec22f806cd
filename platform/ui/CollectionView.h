#pragma once

#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/detail/CellBookkeeping.h"

#include <functional>
#include <map>
#include <set>
#include <unordered_map>

namespace ui {

class Nib;

enum class CollectionViewScrollPosition { None, Top, CenteredVertically, Bottom, Left, CenteredHorizontally, Right };

// Items in sections placed by a layout object. Like a table it builds only the cells (and
// supplementary views) whose layout frames meet the visible bounds and reuses them by
// identifier. The layout runs again (prepareLayout) after reloadData, an invalidation, or a
// bounds change the layout asks to be invalidated for.
class CollectionView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>(const std::string& reuseIdentifier)>;
    using ViewFactory = std::function<std::shared_ptr<CollectionReusableView>(const std::string& reuseIdentifier)>;

    static std::shared_ptr<CollectionView> create(const gfx::Rect& frame, std::shared_ptr<CollectionViewLayout>);
    ~CollectionView() override;

    const std::shared_ptr<CollectionViewLayout>& collectionViewLayout() const { return m_layout; }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout>);
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource>);
    std::shared_ptr<CollectionViewDelegate> delegate() const { return m_collectionDelegate.lock(); }
    void setDelegate(std::weak_ptr<CollectionViewDelegate>);

    void registerClassForCellWithReuseIdentifier(CellFactory, const std::string& identifier);
    // The nib's first top-level CollectionViewCell is the cell.
    void registerNibForCellWithReuseIdentifier(const std::shared_ptr<Nib>&, const std::string& identifier);
    void registerClassForSupplementaryViewOfKind(ViewFactory, const std::string& kind, const std::string& identifier);
    // A pooled cell, else a new one from the registered builder. The identifier (and the kind)
    // must be registered: a checked programmer error; where checks are compiled out it gives null
    // and the collection view shows an empty view.
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier, const IndexPath&);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryViewOfKind(const std::string& kind,
        const std::string& identifier, const IndexPath&);

    void reloadData();
    void reloadSections(const std::vector<std::ptrdiff_t>&) { reloadData(); }
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>&) { reloadData(); }
    std::ptrdiff_t numberOfSections();
    std::ptrdiff_t numberOfItemsInSection(std::ptrdiff_t);

    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath&);
    std::shared_ptr<CollectionReusableView> supplementaryViewForElementKind(const std::string& kind, const IndexPath&);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell&);
    std::optional<IndexPath> indexPathForItemAtPoint(gfx::Point);
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath&);

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool v) { m_allowsSelection = v; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool v) { m_allowsMultipleSelection = v; }
    // These do not call the delegate; tap does.
    void selectItemAtIndexPath(const std::optional<IndexPath>&, bool animated, CollectionViewScrollPosition);
    void deselectItemAtIndexPath(const IndexPath&, bool animated);
    std::vector<IndexPath> indexPathsForSelectedItems() const { return m_cells.selectedIndexPaths(); }

    void scrollToItemAtIndexPath(const IndexPath&, CollectionViewScrollPosition, bool animated);

    // Tests: a finger tap on an item (highlight, then the delegate's selection calls).
    void tap(const IndexPath&);

    void layoutSubviews() override;
    // A touch that lifts on the row it went down on, without dragging, taps it.
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void touchesCancelled(const TouchSet&, const Event&) override;
    // Called by the layout's invalidateLayout.
    void layoutDidInvalidate();

protected:
    explicit CollectionView(std::shared_ptr<CollectionViewLayout>);
    friend class View;
    void didCreate() override;
    void contentOffsetDidChange() override;

private:
    using SupplementaryKey = std::pair<std::string, IndexPath>;
    void ensureLayout();
    void tile();
    void removeAllDisplayed();
    void enqueueCell(const IndexPath&, const std::shared_ptr<CollectionViewCell>&);
    void enqueueView(const std::shared_ptr<CollectionReusableView>&, const std::string& kind);
    bool validIndexPath(const IndexPath&) const;

    std::shared_ptr<CollectionViewLayout> m_layout;
    std::weak_ptr<CollectionViewDataSource> m_dataSource;
    std::weak_ptr<CollectionViewDelegate> m_collectionDelegate;
    std::unordered_map<std::string, CellFactory> m_cellFactories;
    std::map<std::pair<std::string, std::string>, ViewFactory> m_viewFactories;
    std::unordered_map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> m_cellPool;
    std::map<std::pair<std::string, std::string>, std::vector<std::shared_ptr<CollectionReusableView>>> m_viewPool;

    bool m_needsReload { true };
    bool m_layoutValid { false };
    bool m_tiling { false };
    gfx::Size m_preparedSize;
    std::vector<std::ptrdiff_t> m_counts;
    detail::CellBookkeeping<CollectionViewCell> m_cells;
    std::map<SupplementaryKey, std::shared_ptr<CollectionReusableView>> m_visibleViews;
    bool m_allowsSelection { true };
    bool m_allowsMultipleSelection { false };
};

}
