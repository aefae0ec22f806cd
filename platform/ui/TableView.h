#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TableViewHeaderFooterView.h"
#include "platform/ui/detail/CellBookkeeping.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace ui {

class Nib;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewCellSeparatorStyle { None, SingleLine };

// One change made through the update calls, kept for tests to read.
struct TableViewUpdate {
    enum class Kind { InsertRows, DeleteRows, ReloadRows, InsertSections, DeleteSections, ReloadSections };
    Kind kind;
    std::vector<IndexPath> indexPaths;
    std::vector<std::ptrdiff_t> sections;
    TableViewRowAnimation animation;
};

// A vertical list of sections of rows. It asks its data source for counts and cells and its
// delegate for heights and header and footer views, and builds cells only for the rows in
// view: scrolling hands cells that leave the view back to a reuse pool by identifier, where
// dequeue finds them. In the plain style section headers stay pinned below the top inset (and
// follow it when it changes) while their section is in view. Row updates inside
// beginUpdates/endUpdates use the index paths before the batch for deletions and after it for
// insertions; a batch that does not agree with the data source's new counts is applied as a
// full reload.
class TableView : public ScrollView {
public:
    static constexpr double DefaultRowHeight = 44;
    static constexpr double PlainHeaderHeight = 22;
    static constexpr double GroupedHeaderHeight = 18;
    static constexpr double GroupedTitledHeaderHeight = 38;
    // For sectionHeaderHeight / sectionFooterHeight: the style's own height, taller by the lines
    // of a section title beyond its first (titles break at "\n" and wrap at the table's width).
    static constexpr double AutomaticDimension = -1;
    // A section index title that an index shows as a search symbol.
    static constexpr const char* IndexSearch = "{search}";

    using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;
    using HeaderFooterFactory = std::function<std::shared_ptr<TableViewHeaderFooterView>(const std::string& reuseIdentifier)>;

    static std::shared_ptr<TableView> create(const gfx::Rect& frame = {}, TableViewStyle = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return m_style; }
    std::shared_ptr<TableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource>);
    std::shared_ptr<TableViewDelegate> delegate() const { return m_tableDelegate.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate>);

    // Changing a height re-lays the rows out at the next layout; the data is not reloaded.
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double);
    double sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(double);
    double sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(double);

    const std::shared_ptr<View>& tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(std::shared_ptr<View>);
    const std::shared_ptr<View>& tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(std::shared_ptr<View>);

    TableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(TableViewCellSeparatorStyle);
    gfx::EdgeInsets separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(const gfx::EdgeInsets&);
    gfx::Color separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const gfx::Color&);
    gfx::EdgeInsets layoutMargins() const { return m_layoutMargins; }
    void setLayoutMargins(const gfx::EdgeInsets& m) { m_layoutMargins = m; }

    // Registration: a builder per identifier (a class or a nib: both are builders here).
    void registerClassForCellReuseIdentifier(CellFactory, const std::string& identifier);
    void registerNibForCellReuseIdentifier(CellFactory, const std::string& identifier);
    // The nib's first top-level TableViewCell is the cell.
    void registerNibForCellReuseIdentifier(const std::shared_ptr<Nib>&, const std::string& identifier);
    void registerClassForHeaderFooterViewReuseIdentifier(HeaderFooterFactory, const std::string& identifier);
    // A pooled cell, else a new one from a registered builder, else null.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The same, for an identifier that must be registered (a checked programmer error; where
    // checks are compiled out it gives null and the table shows an empty cell).
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier, const IndexPath&);
    std::shared_ptr<TableViewHeaderFooterView> dequeueReusableHeaderFooterViewWithIdentifier(const std::string& identifier);

    void reloadData();
    void reloadSections(const std::vector<std::ptrdiff_t>&, TableViewRowAnimation);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation);
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation);
    void insertSections(const std::vector<std::ptrdiff_t>&, TableViewRowAnimation);
    void deleteSections(const std::vector<std::ptrdiff_t>&, TableViewRowAnimation);
    const std::vector<TableViewUpdate>& recordedUpdates() const { return m_recordedUpdates; }

    std::ptrdiff_t numberOfSections();
    std::ptrdiff_t numberOfRowsInSection(std::ptrdiff_t);

    // Geometry in content coordinates (headers as laid out, not pinned).
    gfx::Rect rectForSection(std::ptrdiff_t);
    gfx::Rect rectForRowAtIndexPath(const IndexPath&);
    gfx::Rect rectForHeaderInSection(std::ptrdiff_t);
    gfx::Rect rectForFooterInSection(std::ptrdiff_t);
    std::optional<IndexPath> indexPathForRowAtPoint(gfx::Point);

    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::optional<IndexPath> indexPathForCell(const TableViewCell&);
    // Null for a row out of view.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath&);
    // The header or footer view shown for a section now, if any.
    std::shared_ptr<View> headerViewForSection(std::ptrdiff_t);
    std::shared_ptr<View> footerViewForSection(std::ptrdiff_t);

    void scrollToRowAtIndexPath(const IndexPath&, TableViewScrollPosition, bool animated);

    // Selection. select/deselect here do not call the delegate; tap does.
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool v) { m_allowsSelection = v; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool v) { m_allowsMultipleSelection = v; }
    bool allowsSelectionDuringEditing() const { return m_allowsSelectionDuringEditing; }
    void setAllowsSelectionDuringEditing(bool v) { m_allowsSelectionDuringEditing = v; }
    void selectRowAtIndexPath(const std::optional<IndexPath>&, bool animated, TableViewScrollPosition);
    void deselectRowAtIndexPath(const IndexPath&, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const { return m_cells.selectedIndexPaths(); }

    bool isEditing() const { return m_editing; }
    void setEditing(bool editing, bool animated);

    // The section index at the right (from the data source at the last reload).
    const std::vector<std::string>& sectionIndexTitles() const { return m_indexTitles; }
    // As touching an index title: scrolls the section the data source names to the top.
    void selectSectionIndexTitle(std::ptrdiff_t index);

    // Tests: a finger tap on a row (highlight, then the delegate's selection calls).
    void tap(const IndexPath&);
    // Tests: the user confirms the row's editing action (swipe-to-delete or the editing
    // control). False when the data source does not commit or the row is not editable.
    bool commitEditingForRowAtIndexPath(const IndexPath&);

    void layoutSubviews() override;
    // A touch that lifts on the row it went down on, without dragging, taps it.
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void touchesCancelled(const TouchSet&, const Event&) override;

protected:
    explicit TableView(TableViewStyle);
    friend class View;
    void didCreate() override;
    void contentOffsetDidChange() override;
    // Pinned headers follow the top inset.
    void contentInsetDidChange() override;

private:
    struct Section {
        double top { 0 };
        double header { 0 };
        std::vector<double> rowTops;
        double rowsEnd { 0 };
        double footer { 0 };
        double end { 0 };
        std::optional<std::string> headerTitle;
        std::optional<std::string> footerTitle;
        // A header or footer view the delegate gave while the heights were worked out (only
        // asked then when the delegate gives no height), kept until it is shown; the others
        // are asked for as they come into view, so each is bound when it is shown. A view
        // that goes back to the reuse queue is never kept here.
        std::shared_ptr<View> headerView;
        std::shared_ptr<View> footerView;
    };
    enum class Supplementary { Header, Footer };

    void ensureLoaded();
    void rebuildGeometry();
    void heightsDidChange();
    // Puts `view` in place of the table header or footer view held in `slot`.
    void replaceTableView(std::shared_ptr<View>& slot, std::shared_ptr<View> view);
    void tile();
    void removeAllDisplayed();
    void removeDisplayedSupplementaries();
    void enqueueCell(const IndexPath&, const std::shared_ptr<TableViewCell>&);
    void enqueueSupplementary(Supplementary, std::ptrdiff_t, const std::shared_ptr<View>&);
    std::shared_ptr<View> makeSupplementary(Supplementary, std::ptrdiff_t);
    void configureCell(TableViewCell&, const IndexPath&);
    void configureVisibleCells();
    bool validIndexPath(const IndexPath&) const;
    void applyUpdates();
    void record(TableViewUpdate);

    TableViewStyle m_style;
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_tableDelegate;
    double m_rowHeight { DefaultRowHeight };
    double m_sectionHeaderHeight { AutomaticDimension };
    double m_sectionFooterHeight { AutomaticDimension };
    std::shared_ptr<View> m_tableHeaderView;
    std::shared_ptr<View> m_tableFooterView;
    TableViewCellSeparatorStyle m_separatorStyle { TableViewCellSeparatorStyle::SingleLine };
    gfx::EdgeInsets m_separatorInset { 0, 15, 0, 0 };
    gfx::Color m_separatorColor { gfx::Color::fromHex(0xC8C7CC) };
    gfx::EdgeInsets m_layoutMargins { 8, 15, 8, 15 };

    std::unordered_map<std::string, CellFactory> m_cellFactories;
    std::unordered_map<std::string, HeaderFooterFactory> m_headerFooterFactories;
    std::unordered_map<std::string, std::vector<std::shared_ptr<TableViewCell>>> m_cellPool;
    std::unordered_map<std::string, std::vector<std::shared_ptr<TableViewHeaderFooterView>>> m_headerFooterPool;

    bool m_needsReload { true };
    // Heights changed: the geometry is rebuilt at the next layout (or query), the rows stay.
    bool m_needsGeometry { false };
    bool m_tiling { false };
    std::vector<Section> m_sections;
    std::vector<std::string> m_indexTitles;
    detail::CellBookkeeping<TableViewCell> m_cells;
    std::map<std::ptrdiff_t, std::shared_ptr<View>> m_visibleHeaders;
    std::map<std::ptrdiff_t, std::shared_ptr<View>> m_visibleFooters;
    bool m_allowsSelection { true };
    bool m_allowsMultipleSelection { false };
    bool m_allowsSelectionDuringEditing { false };
    bool m_editing { false };

    int m_updateDepth { 0 };
    std::set<std::ptrdiff_t> m_deletedSections;
    std::set<std::ptrdiff_t> m_insertedSections;
    std::set<IndexPath> m_deletedRows;
    std::set<IndexPath> m_insertedRows;
    std::vector<TableViewUpdate> m_recordedUpdates;
};

}
