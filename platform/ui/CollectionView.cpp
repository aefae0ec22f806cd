/*
 * Keeps item counts from the data source, asks the layout for the attributes of elements that meet
 * the bounds, and shows a cell or supplementary view for each, moving views that leave into pools
 * keyed by reuse identifier. ensureLayout rereads the counts when m_needsReload is set and reruns
 * prepareLayout when m_layoutValid is false; tile calls it first and then compares the wanted
 * elements with those already on screen. Selection and touch tracking live in m_cells. tap runs
 * the delegate's highlight, select and deselect hooks in order, while selectItemAtIndexPath and
 * deselectItemAtIndexPath do not call them.
 */
#include "platform/ui/CollectionView.h"

#include "platform/foundation/Check.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Touch.h"
#include "platform/ui/detail/ReusePool.h"

#include <algorithm>

namespace ui {

std::shared_ptr<CollectionView> CollectionView::create(const gfx::Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
{
    return View::make<CollectionView>(frame, std::move(layout));
}

CollectionView::CollectionView(std::shared_ptr<CollectionViewLayout> layout)
    : m_layout(std::move(layout))
{
}

CollectionView::~CollectionView() = default;

void CollectionView::didCreate()
{
    ScrollView::didCreate();
    // A null layout given to create is replaced by a default one here, and the layout is then
    // pointed back at this view through sharedView().
    if (!m_layout)
        m_layout = CollectionViewLayout::create();
    m_layout->m_collectionView = std::static_pointer_cast<CollectionView>(sharedView());
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout)
{
    // A null layout is ignored and the current one stays; passing the layout already in use does
    // nothing.
    if (!layout || layout == m_layout)
        return;
    // The old layout's back reference is cleared before switching, so it no longer points at this
    // view.
    m_layout->m_collectionView.reset();
    m_layout = std::move(layout);
    m_layout->m_collectionView = std::static_pointer_cast<CollectionView>(sharedView());
    // The new layout is prepared and the visible views rebuilt at once, not on the next layout
    // pass.
    m_layoutValid = false;
    tile();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> source)
{
    m_dataSource = std::move(source);
    // Counts are reread on the next ensureLayout, which the requested layout pass reaches through
    // tile.
    m_needsReload = true;
    setNeedsLayout();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> d)
{
    m_collectionDelegate = d;
    // The same object also serves as the scroll view's delegate. The layout is marked stale
    // because the delegate's size methods can change what a flow layout computes.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
    m_layoutValid = false;
    setNeedsLayout();
}

void CollectionView::registerClassForCellWithReuseIdentifier(CellFactory factory, const std::string& identifier)
{
    // A later registration under the same identifier replaces the earlier factory.
    m_cellFactories[identifier] = std::move(factory);
}

void CollectionView::registerNibForCellWithReuseIdentifier(const std::shared_ptr<Nib>& nib, const std::string& identifier)
{
    // A null nib removes any registration under the identifier, so later dequeues for it fail the
    // check.
    if (!nib) {
        m_cellFactories.erase(identifier);
        return;
    }
    // Each new cell instantiates the whole nib and takes the first top-level object that is a
    // CollectionViewCell; if none is, the factory returns null.
    m_cellFactories[identifier] = [nib](const std::string&) -> std::shared_ptr<CollectionViewCell> {
        for (auto& object : nib->instantiateWithOwner())
            if (auto cell = std::dynamic_pointer_cast<CollectionViewCell>(object))
                return cell;
        return nullptr;
    };
}

void CollectionView::registerClassForSupplementaryViewOfKind(ViewFactory factory, const std::string& kind, const std::string& identifier)
{
    m_viewFactories[{ kind, identifier }] = std::move(factory);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& identifier, const IndexPath&)
{
    // The index path is not used; a cell comes from this identifier's pool or from its factory.
    CM_CHECK(detail::isRegistered(m_cellFactories, identifier), "no cell registered under this reuse identifier");
    return detail::dequeueReusable(m_cellPool, m_cellFactories, identifier, identifier, detail::KeepIdentifier::Never);
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryViewOfKind(const std::string& kind,
    const std::string& identifier, const IndexPath&)
{
    // Supplementary views are registered and pooled per kind and identifier pair, so one
    // identifier under two kinds names two separate pools.
    CM_CHECK(detail::isRegistered(m_viewFactories, std::pair { kind, identifier }),
        "no supplementary view registered under this kind and reuse identifier");
    return detail::dequeueReusable(m_viewPool, m_viewFactories, std::pair { kind, identifier }, identifier,
        detail::KeepIdentifier::Never);
}

void CollectionView::reloadData()
{
    // Unlike setDataSource, which waits for a layout pass, this rereads counts, reruns the layout
    // and rebuilds the visible views immediately.
    m_needsReload = true;
    ensureLayout();
    tile();
}

void CollectionView::layoutDidInvalidate()
{
    // Only marks the layout stale; prepareLayout runs on the next layout pass.
    m_layoutValid = false;
    setNeedsLayout();
}

void CollectionView::ensureLayout()
{
    // Holds a strong reference to this view while data-source and layout callbacks run.
    auto keep = sharedView();
    if (m_needsReload) {
        m_needsReload = false;
        // Every shown cell and view goes back to its pool and the selection is dropped, since old
        // index paths may not exist after the reload.
        removeAllDisplayed();
        m_cells.clearSelection();
        m_counts.clear();
        if (auto source = dataSource()) {
            // Negative counts from the data source are clamped to zero; e.g. -3 sections gives an
            // empty collection. The counts are cached in m_counts until the next reload.
            auto sections = std::max<std::ptrdiff_t>(0, source->numberOfSectionsInCollectionView(*this));
            for (std::ptrdiff_t s = 0; s < sections; ++s)
                m_counts.push_back(std::max<std::ptrdiff_t>(0, source->numberOfItemsInSection(*this, s)));
        }
        // A reload always forces prepareLayout, even when the layout was valid.
        m_layoutValid = false;
    }
    if (!m_layoutValid) {
        // Set before prepareLayout, so calls made during preparation that reach ensureLayout again
        // find the layout valid and do not prepare it twice.
        m_layoutValid = true;
        m_layout->m_preparedBoundsSize = bounds().size;
        m_layout->prepareLayout();
        // The content size is read only after prepareLayout, so it matches the freshly computed
        // layout.
        setContentSize(m_layout->collectionViewContentSize());
    }
}

std::ptrdiff_t CollectionView::numberOfSections()
{
    // Counts come only from the last reload, so a pending reload is applied first; a stale layout
    // alone does not rerun anything here.
    if (m_needsReload)
        ensureLayout();
    return std::ssize(m_counts);
}

std::ptrdiff_t CollectionView::numberOfItemsInSection(std::ptrdiff_t s)
{
    if (m_needsReload)
        ensureLayout();
    // Negative or out-of-range sections give 0; e.g. section 5 of a 3-section collection gives 0.
    return s >= 0 && s < std::ssize(m_counts) ? m_counts[s] : 0;
}

void CollectionView::tile()
{
    // A tile call made while tiling is under way, from any callback below, returns at once.
    if (m_tiling)
        return;
    ensureLayout();
    m_tiling = true;
    auto keep = sharedView();
    auto source = dataSource();
    auto d = delegate();
    std::map<IndexPath, CollectionViewLayoutAttributes> cells;
    std::map<SupplementaryKey, CollectionViewLayoutAttributes> views;
    // Only elements whose frames meet the current bounds are wanted.
    for (auto& a : m_layout->layoutAttributesForElementsInRect(bounds())) {
        if (a.representedElementCategory == CollectionElementCategory::Cell) {
            // Cell attributes beyond the cached counts are dropped, so items the layout reports
            // but the data source does not have get no cell. emplace keeps the first attributes
            // when an index path is reported twice.
            if (a.indexPath.section < std::ssize(m_counts) && a.indexPath.row < m_counts[a.indexPath.section])
                cells.emplace(a.indexPath, a);
        } else {
            views.emplace(SupplementaryKey { a.representedElementKind, a.indexPath }, a);
        }
    }
    // Cells no longer wanted are enqueued first, so they are back in the pool before the data
    // source dequeues new ones below.
    m_cells.hideUnwanted(cells, [this](const IndexPath& ip, const auto& cell) { enqueueCell(ip, cell); });
    for (auto it = m_visibleViews.begin(); it != m_visibleViews.end();) {
        if (views.count(it->first)) {
            ++it;
            continue;
        }
        // Kind and view are copied out because erase invalidates the entry, and the loop continues
        // from erase's return value.
        auto kind = it->first.first;
        auto view = it->second;
        it = m_visibleViews.erase(it);
        enqueueView(view, kind);
    }
    for (auto& [ip, a] : cells) {
        // Cells already on screen only get the new attributes; the data source is asked only for
        // newly visible items.
        if (auto shown = m_cells.cellAt(ip)) {
            shown->applyLayoutAttributes(a);
            continue;
        }
        // A missing data source or a null cell gives an empty default cell, so every wanted index
        // path gets a cell.
        auto cell = source ? source->cellForItemAtIndexPath(*this, ip) : nullptr;
        if (!cell)
            cell = CollectionViewCell::create();
        cell->applyLayoutAttributes(a);
        // Selection comes from the bookkeeping, not from the cell, because a reused cell may carry
        // another item's state.
        cell->setSelected(m_cells.isSelected(ip));
        // Inserted at index 0, behind supplementary views, which addSubview puts on top.
        insertSubview(cell, 0);
        m_cells.show(ip, cell);
        // The delegate sees the cell after it is placed and recorded, and before its own layout
        // pass.
        if (d)
            d->willDisplayCell(*this, *cell, ip);
        cell->layoutIfNeeded();
    }
    for (auto& [key, a] : views) {
        auto found = m_visibleViews.find(key);
        if (found != m_visibleViews.end()) {
            found->second->applyLayoutAttributes(a);
            continue;
        }
        // Same path as cells: existing views are updated, and new ones come from the data source
        // or an empty default view.
        auto view = source ? source->viewForSupplementaryElementOfKind(*this, key.first, key.second) : nullptr;
        if (!view)
            view = CollectionReusableView::create();
        view->applyLayoutAttributes(a);
        addSubview(view);
        m_visibleViews[key] = view;
        view->layoutIfNeeded();
    }
    m_tiling = false;
}

void CollectionView::enqueueCell(const IndexPath& ip, const std::shared_ptr<CollectionViewCell>& cell)
{
    cell->removeFromSuperview();
    if (auto d = delegate())
        d->didEndDisplayingCell(*this, *cell, ip);
    // A cell without a reuse identifier is not pooled.
    if (!cell->reuseIdentifier().empty())
        m_cellPool[cell->reuseIdentifier()].push_back(cell);
}

// Like enqueueCell, but with no delegate call; the pool key uses the kind the view was shown
// under.
void CollectionView::enqueueView(const std::shared_ptr<CollectionReusableView>& view, const std::string& kind)
{
    view->removeFromSuperview();
    if (!view->reuseIdentifier().empty())
        m_viewPool[{ kind, view->reuseIdentifier() }].push_back(view);
}

void CollectionView::removeAllDisplayed()
{
    m_cells.hideAll([this](const IndexPath& ip, const auto& cell) { enqueueCell(ip, cell); });
    // std::exchange empties the member first, so m_visibleViews is already clear when the views
    // are pooled.
    auto views = std::exchange(m_visibleViews, {});
    for (auto& [key, view] : views)
        enqueueView(view, key.first);
}

void CollectionView::contentOffsetDidChange()
{
    // Only a valid layout is asked about the new bounds, since a stale one will be prepared
    // anyway; tile then shows the cells for the new offset.
    if (m_layoutValid && m_layout->shouldInvalidateLayoutForBoundsChange(bounds()))
        m_layoutValid = false;
    tile();
}

void CollectionView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // Same check as on scrolling, made after the scroll view's own layout, so a resize can trigger
    // prepareLayout.
    if (m_layoutValid && m_layout->shouldInvalidateLayoutForBoundsChange(bounds()))
        m_layoutValid = false;
    tile();
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells()
{
    // Tiles first, so the answer reflects the current bounds and any pending reload.
    tile();
    return m_cells.visibleCells();
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems()
{
    tile();
    return m_cells.visibleIndexPaths();
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& ip)
{
    // Tiling may create the cell if the item is now visible; an item outside the bounds gives
    // null.
    tile();
    return m_cells.cellAt(ip);
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryViewForElementKind(const std::string& kind, const IndexPath& ip)
{
    tile();
    auto it = m_visibleViews.find({ kind, ip });
    return it == m_visibleViews.end() ? nullptr : it->second;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell)
{
    // No tiling here: the answer comes only from the cells already recorded.
    return m_cells.indexPathOf(cell);
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(gfx::Point p)
{
    ensureLayout();
    // Queries a 2-by-2 rectangle centred on the point, then keeps only cell frames that contain
    // it; e.g. point (10,10) asks for (9,9,2,2). Supplementary views are skipped, and the first
    // matching cell in the layout's order wins.
    for (auto& a : m_layout->layoutAttributesForElementsInRect({ p.x - 1, p.y - 1, 2, 2 }))
        if (a.representedElementCategory == CollectionElementCategory::Cell && a.frame.contains(p))
            return a.indexPath;
    return std::nullopt;
}

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItemAtIndexPath(const IndexPath& ip)
{
    ensureLayout();
    return m_layout->layoutAttributesForItemAtIndexPath(ip);
}

void CollectionView::selectItemAtIndexPath(const std::optional<IndexPath>& ip, bool animated, CollectionViewScrollPosition position)
{
    ensureLayout();
    // The path is checked against the cached counts, and a null path is passed as invalid.
    // Scrolling happens only when m_cells.select returns true.
    if (!m_cells.select(ip, ip && validIndexPath(*ip), m_allowsMultipleSelection, animated))
        return;
    if (position != CollectionViewScrollPosition::None)
        scrollToItemAtIndexPath(*ip, position, animated);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& ip, bool animated)
{
    // No check of the path and no delegate call.
    m_cells.removeSelection(ip, animated);
}

bool CollectionView::validIndexPath(const IndexPath& ip) const
{
    return ip.section >= 0 && ip.section < std::ssize(m_counts) && ip.row >= 0 && ip.row < m_counts[ip.section];
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& ip, CollectionViewScrollPosition position, bool animated)
{
    // Goes through layoutAttributesForItemAtIndexPath, so the layout is brought up to date; an
    // item the layout does not know scrolls nothing.
    auto attributes = layoutAttributesForItemAtIndexPath(ip);
    if (!attributes)
        return;
    auto frame = attributes->frame;
    auto size = bounds().size;
    auto inset = contentInset();
    gfx::Point offset = contentOffset();
    // Each position moves one axis only and keeps the current offset on the other. Top and Left
    // put the item's leading edge at the inset; e.g. minY 300 with top inset 20 gives y 280.
    // Bottom with maxY 500, height 400 and bottom inset 10 gives 110. The centred positions ignore
    // insets.
    switch (position) {
    case CollectionViewScrollPosition::Top:
        offset.y = frame.minY() - inset.top;
        break;
    case CollectionViewScrollPosition::CenteredVertically:
        offset.y = frame.midY() - size.height / 2;
        break;
    case CollectionViewScrollPosition::Bottom:
        offset.y = frame.maxY() - size.height + inset.bottom;
        break;
    case CollectionViewScrollPosition::Left:
        offset.x = frame.minX() - inset.left;
        break;
    case CollectionViewScrollPosition::CenteredHorizontally:
        offset.x = frame.midX() - size.width / 2;
        break;
    case CollectionViewScrollPosition::Right:
        offset.x = frame.maxX() - size.width + inset.right;
        break;
    case CollectionViewScrollPosition::None:
        // None leaves the choice of offset to scrollRectToVisible and skips the clamping below.
        scrollRectToVisible(frame, animated);
        return;
    }
    // Clamped to the scrollable range; e.g. a computed y of 900 with a maximum of 600 becomes 600.
    auto min = minimumContentOffset();
    auto max = maximumContentOffset();
    setContentOffset({ std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y) }, animated);
}

void CollectionView::tap(const IndexPath& ip)
{
    ensureLayout();
    auto keep = sharedView();
    // Nothing happens when selection is off or the path is outside the cached counts.
    if (!m_allowsSelection || !validIndexPath(ip))
        return;
    auto d = delegate();
    // A delegate that refuses the highlight stops the tap before any flash or selection change.
    if (d && !d->shouldHighlightItemAtIndexPath(*this, ip))
        return;
    // The flash comes before the selection hooks, so a refused selection still shows it.
    m_cells.flashHighlight(m_cells.cellAt(ip));
    // With multiple selection, tapping a selected item turns it off if the delegate allows. With
    // single selection, tapping the selected item selects it again and calls didSelect again.
    if (m_allowsMultipleSelection && m_cells.isSelected(ip)) {
        if (d && !d->shouldDeselectItemAtIndexPath(*this, ip))
            return;
        deselectItemAtIndexPath(ip, false);
        if (d)
            d->didDeselectItemAtIndexPath(*this, ip);
        return;
    }
    if (d && !d->shouldSelectItemAtIndexPath(*this, ip))
        return;
    if (!m_allowsMultipleSelection) {
        // Others are deselected first, each with its own didDeselect call, so the delegate sees
        // every deselection before the new didSelect.
        for (auto& selected : m_cells.selectedExcept(ip)) {
            deselectItemAtIndexPath(selected, false);
            if (d)
                d->didDeselectItemAtIndexPath(*this, selected);
        }
    }
    m_cells.addSelection(ip, false);
    if (d)
        d->didSelectItemAtIndexPath(*this, ip);
}

void CollectionView::touchesBegan(const TouchSet& touches, const Event&)
{
    // No item is tracked when there are no touches or while decelerating; only the first touch is
    // tested.
    auto at = touches.empty() || isDecelerating() ? std::nullopt : indexPathForItemAtPoint(touches.front()->locationInView(sharedView()));
    m_cells.beginTouch(at, [this](const IndexPath& ip) { return cellForItemAtIndexPath(ip); });
}

void CollectionView::touchesMoved(const TouchSet& touches, const Event& event)
{
    // Once the scroll view is dragging, the pending item touch is cancelled, so lifting the finger
    // does not tap.
    if (isDragging())
        touchesCancelled(touches, event);
}

void CollectionView::touchesEnded(const TouchSet& touches, const Event& event)
{
    // The touched path is read before endTouch runs; the tap happens only if the touch ended
    // without dragging.
    auto row = m_cells.touched();
    touchesCancelled(touches, event);
    if (row && !isDragging())
        tap(*row);
}

void CollectionView::touchesCancelled(const TouchSet&, const Event&)
{
    m_cells.endTouch([this](const IndexPath& ip) { return cellForItemAtIndexPath(ip); });
}

}
