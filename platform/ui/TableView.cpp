#include "platform/ui/TableView.h"

#include "platform/foundation/Check.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Touch.h"
#include "platform/ui/detail/ReusePool.h"

#include <algorithm>

namespace ui {

namespace {

constexpr const char* TitleHeaderIdentifier = "ui.TableView.title";

}

std::shared_ptr<TableView> TableView::create(const gfx::Rect& frame, TableViewStyle style)
{
    return View::make<TableView>(frame, style);
}

TableView::TableView(TableViewStyle style)
    : m_style(style)
{
}

TableView::~TableView() = default;

void TableView::didCreate()
{
    ScrollView::didCreate();
    setAlwaysBounceVertical(true);
    setBackgroundColor(m_style == TableViewStyle::Grouped ? gfx::Color::fromHex(0xEFEFF4) : gfx::Color::white());
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> source)
{
    m_dataSource = std::move(source);
    m_needsReload = true;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d)
{
    m_tableDelegate = d;
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
    m_needsReload = true;
    setNeedsLayout();
}

void TableView::setRowHeight(double h)
{
    if (h == m_rowHeight)
        return;
    m_rowHeight = h;
    heightsDidChange();
}

void TableView::setSectionHeaderHeight(double h)
{
    if (h == m_sectionHeaderHeight)
        return;
    m_sectionHeaderHeight = h;
    heightsDidChange();
}

void TableView::setSectionFooterHeight(double h)
{
    if (h == m_sectionFooterHeight)
        return;
    m_sectionFooterHeight = h;
    heightsDidChange();
}

void TableView::heightsDidChange()
{
    // Only the geometry changes: the rows, their cells and the selection stay.
    m_needsGeometry = true;
    setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) { replaceTableView(m_tableHeaderView, std::move(view)); }

void TableView::setTableFooterView(std::shared_ptr<View> view) { replaceTableView(m_tableFooterView, std::move(view)); }

void TableView::replaceTableView(std::shared_ptr<View>& slot, std::shared_ptr<View> view)
{
    if (view == slot)
        return;
    if (slot)
        slot->removeFromSuperview();
    slot = std::move(view);
    if (slot)
        addSubview(slot);
    if (!m_needsReload) {
        rebuildGeometry();
        tile();
    }
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style)
{
    if (style == m_separatorStyle)
        return;
    m_separatorStyle = style;
    configureVisibleCells();
}

void TableView::setSeparatorInset(const gfx::EdgeInsets& inset)
{
    if (inset == m_separatorInset)
        return;
    m_separatorInset = inset;
    configureVisibleCells();
}

void TableView::setSeparatorColor(const gfx::Color& color)
{
    if (color == m_separatorColor)
        return;
    m_separatorColor = color;
    configureVisibleCells();
}

void TableView::configureVisibleCells()
{
    for (auto& [ip, cell] : m_cells.visible())
        configureCell(*cell, ip);
}

void TableView::registerClassForCellReuseIdentifier(CellFactory factory, const std::string& identifier)
{
    m_cellFactories[identifier] = std::move(factory);
}

void TableView::registerNibForCellReuseIdentifier(CellFactory builder, const std::string& identifier)
{
    m_cellFactories[identifier] = std::move(builder);
}

void TableView::registerNibForCellReuseIdentifier(const std::shared_ptr<Nib>& nib, const std::string& identifier)
{
    if (!nib) {
        m_cellFactories.erase(identifier);
        return;
    }
    m_cellFactories[identifier] = [nib](const std::string&) -> std::shared_ptr<TableViewCell> {
        for (auto& object : nib->instantiateWithOwner())
            if (auto cell = std::dynamic_pointer_cast<TableViewCell>(object))
                return cell;
        return nullptr;
    };
}

void TableView::registerClassForHeaderFooterViewReuseIdentifier(HeaderFooterFactory factory, const std::string& identifier)
{
    m_headerFooterFactories[identifier] = std::move(factory);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    return detail::dequeueReusable(m_cellPool, m_cellFactories, identifier, identifier, detail::KeepIdentifier::IfSet);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier, const IndexPath&)
{
    CM_CHECK(detail::isRegistered(m_cellFactories, identifier), "no cell registered under this reuse identifier");
    return dequeueReusableCellWithIdentifier(identifier);
}

std::shared_ptr<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterViewWithIdentifier(const std::string& identifier)
{
    return detail::dequeueReusable(m_headerFooterPool, m_headerFooterFactories, identifier, identifier,
        detail::KeepIdentifier::IfSet);
}

void TableView::ensureLoaded()
{
    if (m_needsReload) {
        reloadData();
    } else if (m_needsGeometry) {
        tile();
    }
}

void TableView::reloadData()
{
    auto keep = sharedView();
    m_needsReload = false;
    removeAllDisplayed();
    m_cells.clearSelection();
    auto source = dataSource();
    m_indexTitles = source ? source->sectionIndexTitlesForTableView(*this) : std::vector<std::string> {};
    rebuildGeometry();
    tile();
}

void TableView::rebuildGeometry()
{
    m_needsGeometry = false;
    auto source = dataSource();
    auto d = delegate();
    std::vector<Section> sections;
    double y = m_tableHeaderView ? m_tableHeaderView->frame().height() : 0;
    std::ptrdiff_t count = source ? std::max<std::ptrdiff_t>(0, source->numberOfSectionsInTableView(*this)) : 0;
    bool grouped = m_style == TableViewStyle::Grouped;
    double width = bounds().width();
    // A title of several lines adds their height to the style's own.
    auto automatic = [&](double configured, const std::optional<std::string>& title, bool hasView) {
        if (configured != AutomaticDimension)
            return configured;
        double beyond = title && !hasView ? TableViewHeaderFooterView::heightBeyondFirstLine(*title, width) : 0;
        if (grouped)
            return (title || hasView ? GroupedTitledHeaderHeight : GroupedHeaderHeight) + beyond;
        return title || hasView ? PlainHeaderHeight + beyond : 0.0;
    };
    for (std::ptrdiff_t s = 0; s < count; ++s) {
        Section section;
        section.top = y;
        section.headerTitle = source->titleForHeaderInSection(*this, s);
        section.footerTitle = source->titleForFooterInSection(*this, s);
        auto header = d ? d->heightForHeaderInSection(*this, s) : std::nullopt;
        if (d && !header)
            section.headerView = d->viewForHeaderInSection(*this, s);
        section.header = header ? *header : automatic(m_sectionHeaderHeight, section.headerTitle, bool(section.headerView));
        y += section.header;
        std::ptrdiff_t rows = std::max<std::ptrdiff_t>(0, source->numberOfRowsInSection(*this, s));
        section.rowTops.reserve(rows);
        for (std::ptrdiff_t r = 0; r < rows; ++r) {
            section.rowTops.push_back(y);
            auto h = d ? d->heightForRowAtIndexPath(*this, { s, r }) : std::nullopt;
            y += h ? *h : m_rowHeight;
        }
        section.rowsEnd = y;
        auto footer = d ? d->heightForFooterInSection(*this, s) : std::nullopt;
        if (d && !footer)
            section.footerView = d->viewForFooterInSection(*this, s);
        section.footer = footer ? *footer : automatic(m_sectionFooterHeight, section.footerTitle, bool(section.footerView));
        y += section.footer;
        section.end = y;
        sections.push_back(std::move(section));
    }
    m_sections = std::move(sections);
    if (m_tableHeaderView)
        m_tableHeaderView->setFrame({ 0, 0, width, m_tableHeaderView->frame().height() });
    if (m_tableFooterView) {
        m_tableFooterView->setFrame({ 0, y, width, m_tableFooterView->frame().height() });
        y += m_tableFooterView->frame().height();
    }
    setContentSize({ width, y });
}

std::ptrdiff_t TableView::numberOfSections()
{
    ensureLoaded();
    return static_cast<std::ptrdiff_t>(m_sections.size());
}

std::ptrdiff_t TableView::numberOfRowsInSection(std::ptrdiff_t s)
{
    ensureLoaded();
    if (s < 0 || s >= numberOfSections())
        return 0;
    return static_cast<std::ptrdiff_t>(m_sections[s].rowTops.size());
}

bool TableView::validIndexPath(const IndexPath& ip) const
{
    return ip.section >= 0 && ip.section < static_cast<std::ptrdiff_t>(m_sections.size()) && ip.row >= 0
        && ip.row < static_cast<std::ptrdiff_t>(m_sections[ip.section].rowTops.size());
}

gfx::Rect TableView::rectForSection(std::ptrdiff_t s)
{
    ensureLoaded();
    if (s < 0 || s >= static_cast<std::ptrdiff_t>(m_sections.size()))
        return {};
    return { 0, m_sections[s].top, bounds().width(), m_sections[s].end - m_sections[s].top };
}

gfx::Rect TableView::rectForRowAtIndexPath(const IndexPath& ip)
{
    ensureLoaded();
    if (!validIndexPath(ip))
        return {};
    auto& section = m_sections[ip.section];
    double top = section.rowTops[ip.row];
    double bottom = ip.row + 1 < static_cast<std::ptrdiff_t>(section.rowTops.size()) ? section.rowTops[ip.row + 1] : section.rowsEnd;
    return { 0, top, bounds().width(), bottom - top };
}

gfx::Rect TableView::rectForHeaderInSection(std::ptrdiff_t s)
{
    ensureLoaded();
    if (s < 0 || s >= static_cast<std::ptrdiff_t>(m_sections.size()))
        return {};
    return { 0, m_sections[s].top, bounds().width(), m_sections[s].header };
}

gfx::Rect TableView::rectForFooterInSection(std::ptrdiff_t s)
{
    ensureLoaded();
    if (s < 0 || s >= static_cast<std::ptrdiff_t>(m_sections.size()))
        return {};
    return { 0, m_sections[s].rowsEnd, bounds().width(), m_sections[s].footer };
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(gfx::Point p)
{
    ensureLoaded();
    for (std::size_t s = 0; s < m_sections.size(); ++s) {
        auto& section = m_sections[s];
        if (section.rowTops.empty() || p.y < section.rowTops.front() || p.y >= section.rowsEnd)
            continue;
        auto it = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), p.y);
        return IndexPath { static_cast<std::ptrdiff_t>(s), (it - section.rowTops.begin()) - 1 };
    }
    return std::nullopt;
}

void TableView::configureCell(TableViewCell& cell, const IndexPath& ip)
{
    cell.setSeparatorInset(m_separatorInset);
    cell.separatorView()->setBackgroundColor(m_separatorColor);
    cell.separatorView()->setHidden(m_separatorStyle == TableViewCellSeparatorStyle::None);
    cell.setSelected(m_cells.isSelected(ip), false);
    cell.setEditing(m_editing, false);
}

std::shared_ptr<View> TableView::makeSupplementary(Supplementary kind, std::ptrdiff_t s)
{
    auto& section = m_sections[s];
    auto view = kind == Supplementary::Header ? section.headerView : section.footerView;
    if (view)
        return view;
    if (auto d = delegate()) {
        view = kind == Supplementary::Header ? d->viewForHeaderInSection(*this, s) : d->viewForFooterInSection(*this, s);
        if (view)
            return view;
    }
    auto& title = kind == Supplementary::Header ? section.headerTitle : section.footerTitle;
    if (!title)
        return nullptr;
    auto titled = dequeueReusableHeaderFooterViewWithIdentifier(TitleHeaderIdentifier);
    if (!titled)
        titled = TableViewHeaderFooterView::create(TitleHeaderIdentifier);
    titled->textLabel()->setNumberOfLines(0);
    titled->textLabel()->setText(*title);
    return titled;
}

void TableView::tile()
{
    if (m_tiling || m_needsReload)
        return;
    m_tiling = true;
    if (m_needsGeometry)
        rebuildGeometry();
    auto keep = sharedView();
    auto source = dataSource();
    auto d = delegate();
    auto visible = bounds();
    double width = visible.width();
    double top = visible.minY();
    double bottom = visible.maxY();

    // Rows in view.
    std::set<IndexPath> wanted;
    for (std::size_t s = 0; s < m_sections.size(); ++s) {
        auto& section = m_sections[s];
        if (section.rowTops.empty() || section.rowsEnd <= top || section.rowTops.front() >= bottom)
            continue;
        auto first = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), top) - section.rowTops.begin() - 1;
        for (auto r = std::max<std::ptrdiff_t>(0, first); r < static_cast<std::ptrdiff_t>(section.rowTops.size()) && section.rowTops[r] < bottom; ++r)
            wanted.insert({ static_cast<std::ptrdiff_t>(s), r });
    }
    m_cells.hideUnwanted(wanted, [this](const IndexPath& ip, const auto& cell) { enqueueCell(ip, cell); });
    for (auto& ip : wanted) {
        auto frame = gfx::Rect { 0, m_sections[ip.section].rowTops[ip.row], width, rectForRowAtIndexPath(ip).height() };
        if (auto shown = m_cells.cellAt(ip)) {
            shown->setFrame(frame);
            continue;
        }
        std::shared_ptr<TableViewCell> cell = source ? source->cellForRowAtIndexPath(*this, ip) : nullptr;
        if (!cell)
            cell = TableViewCell::create();
        cell->setFrame(frame);
        configureCell(*cell, ip);
        insertSubview(cell, 0);
        m_cells.show(ip, cell);
        if (d)
            d->willDisplayCell(*this, *cell, ip);
        cell->layoutIfNeeded();
    }

    // Headers and footers; plain headers stay pinned below the top inset while their section shows.
    double pinnedTop = top + contentInset().top;
    auto place = [&](Supplementary kind, std::map<std::ptrdiff_t, std::shared_ptr<View>>& shown) {
        std::map<std::ptrdiff_t, gfx::Rect> frames;
        for (std::size_t s = 0; s < m_sections.size(); ++s) {
            auto& section = m_sections[s];
            gfx::Rect frame = kind == Supplementary::Header ? gfx::Rect { 0, section.top, width, section.header }
                                                            : gfx::Rect { 0, section.rowsEnd, width, section.footer };
            if (kind == Supplementary::Header && m_style == TableViewStyle::Plain)
                frame.origin.y = std::max(section.top, std::min(pinnedTop, section.end - section.header));
            if (frame.height() > 0 && frame.maxY() > top && frame.minY() < bottom)
                frames[static_cast<std::ptrdiff_t>(s)] = frame;
        }
        for (auto it = shown.begin(); it != shown.end();) {
            if (frames.count(it->first)) {
                ++it;
                continue;
            }
            auto s = it->first;
            auto view = it->second;
            it = shown.erase(it);
            enqueueSupplementary(kind, s, view);
        }
        for (auto& [s, frame] : frames) {
            auto found = shown.find(s);
            if (found != shown.end()) {
                found->second->setFrame(frame);
                bringSubviewToFront(found->second);
                continue;
            }
            auto view = makeSupplementary(kind, s);
            if (!view)
                continue;
            view->setFrame(frame);
            addSubview(view);
            shown[s] = view;
            if (d) {
                if (kind == Supplementary::Header)
                    d->willDisplayHeaderView(*this, *view, s);
                else
                    d->willDisplayFooterView(*this, *view, s);
            }
            view->layoutIfNeeded();
        }
    };
    place(Supplementary::Footer, m_visibleFooters);
    place(Supplementary::Header, m_visibleHeaders);
    m_tiling = false;
}

void TableView::enqueueCell(const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell)
{
    cell->removeFromSuperview();
    if (auto d = delegate())
        d->didEndDisplayingCell(*this, *cell, ip);
    if (!cell->reuseIdentifier().empty())
        m_cellPool[cell->reuseIdentifier()].push_back(cell);
}

void TableView::enqueueSupplementary(Supplementary kind, std::ptrdiff_t s, const std::shared_ptr<View>& view)
{
    view->removeFromSuperview();
    if (s >= 0 && s < static_cast<std::ptrdiff_t>(m_sections.size())) {
        auto& kept = kind == Supplementary::Header ? m_sections[s].headerView : m_sections[s].footerView;
        if (kept == view)
            kept.reset();
    }
    if (auto d = delegate()) {
        if (kind == Supplementary::Header)
            d->didEndDisplayingHeaderView(*this, *view, s);
        else
            d->didEndDisplayingFooterView(*this, *view, s);
    }
    if (auto reusable = std::dynamic_pointer_cast<TableViewHeaderFooterView>(view); reusable && !reusable->reuseIdentifier().empty())
        m_headerFooterPool[reusable->reuseIdentifier()].push_back(reusable);
}

void TableView::removeAllDisplayed()
{
    m_cells.hideAll([this](const IndexPath& ip, const auto& cell) { enqueueCell(ip, cell); });
    removeDisplayedSupplementaries();
}

void TableView::removeDisplayedSupplementaries()
{
    auto headers = std::exchange(m_visibleHeaders, {});
    for (auto& [s, view] : headers)
        enqueueSupplementary(Supplementary::Header, s, view);
    auto footers = std::exchange(m_visibleFooters, {});
    for (auto& [s, view] : footers)
        enqueueSupplementary(Supplementary::Footer, s, view);
}

void TableView::contentOffsetDidChange() { tile(); }

void TableView::contentInsetDidChange() { tile(); }

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    if (m_needsReload) {
        reloadData();
        return;
    }
    if (m_needsGeometry || contentSize().width != bounds().width())
        rebuildGeometry();
    tile();
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells()
{
    ensureLoaded();
    return m_cells.visibleCells();
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows()
{
    ensureLoaded();
    return m_cells.visibleIndexPaths();
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell)
{
    return m_cells.indexPathOf(cell);
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& ip)
{
    ensureLoaded();
    return m_cells.cellAt(ip);
}

std::shared_ptr<View> TableView::headerViewForSection(std::ptrdiff_t s)
{
    ensureLoaded();
    auto it = m_visibleHeaders.find(s);
    return it == m_visibleHeaders.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(std::ptrdiff_t s)
{
    ensureLoaded();
    auto it = m_visibleFooters.find(s);
    return it == m_visibleFooters.end() ? nullptr : it->second;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition position, bool animated)
{
    ensureLoaded();
    if (!validIndexPath(ip))
        return;
    auto rect = rectForRowAtIndexPath(ip);
    auto inset = contentInset();
    double height = bounds().height();
    gfx::Point offset = contentOffset();
    switch (position) {
    case TableViewScrollPosition::Top:
        offset.y = rect.minY() - inset.top;
        break;
    case TableViewScrollPosition::Middle:
        offset.y = rect.midY() - (height - inset.top - inset.bottom) / 2 - inset.top;
        break;
    case TableViewScrollPosition::Bottom:
        offset.y = rect.maxY() - height + inset.bottom;
        break;
    case TableViewScrollPosition::None:
        if (rect.minY() < offset.y + inset.top)
            offset.y = rect.minY() - inset.top;
        else if (rect.maxY() > offset.y + height - inset.bottom)
            offset.y = rect.maxY() - height + inset.bottom;
        break;
    }
    offset.y = std::clamp(offset.y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset(offset, animated);
}

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& ip, bool animated, TableViewScrollPosition position)
{
    ensureLoaded();
    if (!m_cells.select(ip, ip && validIndexPath(*ip), m_allowsMultipleSelection, animated))
        return;
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(*ip, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& ip, bool animated)
{
    m_cells.removeSelection(ip, animated);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    return m_cells.firstSelected();
}

void TableView::setEditing(bool editing, bool animated)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    for (auto& [ip, cell] : m_cells.visible())
        cell->setEditing(editing, animated);
}

void TableView::selectSectionIndexTitle(std::ptrdiff_t index)
{
    ensureLoaded();
    auto source = dataSource();
    if (!source || index < 0 || index >= static_cast<std::ptrdiff_t>(m_indexTitles.size()))
        return;
    auto s = source->sectionForSectionIndexTitle(*this, m_indexTitles[index], index);
    if (s < 0 || s >= static_cast<std::ptrdiff_t>(m_sections.size()))
        return;
    double y = std::clamp(m_sections[s].top - contentInset().top, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset({ contentOffset().x, y }, false);
}

void TableView::tap(const IndexPath& ip)
{
    ensureLoaded();
    auto keep = sharedView();
    if (!validIndexPath(ip) || !m_allowsSelection || (m_editing && !m_allowsSelectionDuringEditing))
        return;
    auto d = delegate();
    if (d && !d->shouldHighlightRowAtIndexPath(*this, ip))
        return;
    m_cells.flashHighlight(cellForRowAtIndexPath(ip));
    auto target = d ? d->willSelectRowAtIndexPath(*this, ip) : std::optional<IndexPath>(ip);
    if (!target || !validIndexPath(*target))
        return;
    if (m_allowsMultipleSelection && m_cells.isSelected(*target)) {
        auto deselect = d ? d->willDeselectRowAtIndexPath(*this, *target) : target;
        if (deselect) {
            deselectRowAtIndexPath(*deselect, false);
            if (d)
                d->didDeselectRowAtIndexPath(*this, *deselect);
        }
        return;
    }
    if (!m_allowsMultipleSelection) {
        for (auto& selected : m_cells.selectedExcept(*target)) {
            auto deselect = d ? d->willDeselectRowAtIndexPath(*this, selected) : std::optional<IndexPath>(selected);
            if (!deselect)
                continue;
            deselectRowAtIndexPath(*deselect, false);
            if (d)
                d->didDeselectRowAtIndexPath(*this, *deselect);
        }
    }
    m_cells.addSelection(*target, false);
    if (d)
        d->didSelectRowAtIndexPath(*this, *target);
}

bool TableView::commitEditingForRowAtIndexPath(const IndexPath& ip)
{
    ensureLoaded();
    auto source = dataSource();
    if (!source || !validIndexPath(ip) || !source->respondsToCommitEditingStyle() || !source->canEditRowAtIndexPath(*this, ip))
        return false;
    auto d = delegate();
    auto style = d ? d->editingStyleForRowAtIndexPath(*this, ip) : TableViewCellEditingStyle::Delete;
    if (style == TableViewCellEditingStyle::None)
        return false;
    auto keep = sharedView();
    source->commitEditingStyle(*this, style, ip);
    return true;
}

// Updates.

void TableView::record(TableViewUpdate update) { m_recordedUpdates.push_back(std::move(update)); }

void TableView::beginUpdates()
{
    ensureLoaded();
    ++m_updateDepth;
}

void TableView::endUpdates()
{
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0)
        applyUpdates();
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation)
{
    beginUpdates();
    m_insertedRows.insert(paths.begin(), paths.end());
    record({ TableViewUpdate::Kind::InsertRows, paths, {}, animation });
    endUpdates();
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation)
{
    beginUpdates();
    m_deletedRows.insert(paths.begin(), paths.end());
    record({ TableViewUpdate::Kind::DeleteRows, paths, {}, animation });
    endUpdates();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation)
{
    beginUpdates();
    m_deletedRows.insert(paths.begin(), paths.end());
    m_insertedRows.insert(paths.begin(), paths.end());
    record({ TableViewUpdate::Kind::ReloadRows, paths, {}, animation });
    endUpdates();
}

void TableView::insertSections(const std::vector<std::ptrdiff_t>& sections, TableViewRowAnimation animation)
{
    beginUpdates();
    m_insertedSections.insert(sections.begin(), sections.end());
    record({ TableViewUpdate::Kind::InsertSections, {}, sections, animation });
    endUpdates();
}

void TableView::deleteSections(const std::vector<std::ptrdiff_t>& sections, TableViewRowAnimation animation)
{
    beginUpdates();
    m_deletedSections.insert(sections.begin(), sections.end());
    record({ TableViewUpdate::Kind::DeleteSections, {}, sections, animation });
    endUpdates();
}

void TableView::reloadSections(const std::vector<std::ptrdiff_t>& sections, TableViewRowAnimation animation)
{
    beginUpdates();
    m_deletedSections.insert(sections.begin(), sections.end());
    m_insertedSections.insert(sections.begin(), sections.end());
    record({ TableViewUpdate::Kind::ReloadSections, {}, sections, animation });
    endUpdates();
}

void TableView::applyUpdates()
{
    auto keep = sharedView();
    auto deletedSections = std::exchange(m_deletedSections, {});
    auto insertedSections = std::exchange(m_insertedSections, {});
    auto deletedRows = std::exchange(m_deletedRows, {});
    auto insertedRows = std::exchange(m_insertedRows, {});

    std::vector<std::ptrdiff_t> oldCounts;
    for (auto& section : m_sections)
        oldCounts.push_back(static_cast<std::ptrdiff_t>(section.rowTops.size()));
    auto source = dataSource();
    std::vector<std::ptrdiff_t> newCounts;
    if (source) {
        auto count = std::max<std::ptrdiff_t>(0, source->numberOfSectionsInTableView(*this));
        for (std::ptrdiff_t s = 0; s < count; ++s)
            newCounts.push_back(std::max<std::ptrdiff_t>(0, source->numberOfRowsInSection(*this, s)));
    }

    // Old index path -> new index path for every row that survives the batch.
    std::map<IndexPath, IndexPath> moves;
    bool consistent = true;
    std::vector<std::ptrdiff_t> oldSections, newSections;
    for (std::ptrdiff_t s = 0; s < static_cast<std::ptrdiff_t>(oldCounts.size()); ++s)
        if (!deletedSections.count(s))
            oldSections.push_back(s);
    for (std::ptrdiff_t s = 0; s < static_cast<std::ptrdiff_t>(newCounts.size()); ++s)
        if (!insertedSections.count(s))
            newSections.push_back(s);
    consistent = oldSections.size() == newSections.size();
    for (std::size_t i = 0; consistent && i < oldSections.size(); ++i) {
        auto os = oldSections[i], ns = newSections[i];
        std::vector<std::ptrdiff_t> oldRows, newRows;
        for (std::ptrdiff_t r = 0; r < oldCounts[os]; ++r)
            if (!deletedRows.count({ os, r }))
                oldRows.push_back(r);
        for (std::ptrdiff_t r = 0; r < newCounts[ns]; ++r)
            if (!insertedRows.count({ ns, r }))
                newRows.push_back(r);
        if (oldRows.size() != newRows.size()) {
            consistent = false;
            break;
        }
        for (std::size_t k = 0; k < oldRows.size(); ++k)
            moves[{ os, oldRows[k] }] = { ns, newRows[k] };
    }
    if (!consistent) {
        // The batch does not match the new counts: show the data as it is now.
        reloadData();
        return;
    }

    m_cells.applyMoves(moves, [this](const IndexPath& ip, const auto& cell) { enqueueCell(ip, cell); });
    removeDisplayedSupplementaries();
    rebuildGeometry();
    tile();
}

void TableView::touchesBegan(const TouchSet& touches, const Event&)
{
    auto at = touches.empty() || isDecelerating() ? std::nullopt : indexPathForRowAtPoint(touches.front()->locationInView(sharedView()));
    m_cells.beginTouch(at, [this](const IndexPath& ip) { return cellForRowAtIndexPath(ip); });
}

void TableView::touchesMoved(const TouchSet& touches, const Event& event)
{
    if (isDragging())
        touchesCancelled(touches, event);
}

void TableView::touchesEnded(const TouchSet& touches, const Event& event)
{
    auto row = m_cells.touched();
    touchesCancelled(touches, event);
    if (row && !isDragging())
        tap(*row);
}

void TableView::touchesCancelled(const TouchSet&, const Event&)
{
    m_cells.endTouch([this](const IndexPath& ip) { return cellForRowAtIndexPath(ip); });
}

}
