#pragma once

#include "platform/ui/IndexPath.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace ui::detail {

// Table cells take an animation flag for their selection and highlight; collection cells do not.
template<class Cell>
void showSelected(Cell& cell, bool selected, bool animated)
{
    if constexpr (requires { cell.setSelected(selected, animated); })
        cell.setSelected(selected, animated);
    else
        cell.setSelected(selected);
}

template<class Cell>
void showHighlighted(Cell& cell, bool highlighted)
{
    if constexpr (requires { cell.setHighlighted(highlighted, false); })
        cell.setHighlighted(highlighted, false);
    else
        cell.setHighlighted(highlighted);
}

// What a table or a collection view keeps about its rows (or items) besides their data: the
// cells in view by index path, the selected index paths (mirrored on the cells in view), and
// the row a touch went down on.
template<class Cell>
class CellBookkeeping {
public:
    using CellPtr = std::shared_ptr<Cell>;
    using Cells = std::map<IndexPath, CellPtr>;

    // Cells in view.
    const Cells& visible() const { return m_visible; }
    CellPtr cellAt(const IndexPath& ip) const
    {
        auto it = m_visible.find(ip);
        return it == m_visible.end() ? nullptr : it->second;
    }
    std::vector<CellPtr> visibleCells() const
    {
        std::vector<CellPtr> cells;
        for (auto& [ip, cell] : m_visible)
            cells.push_back(cell);
        return cells;
    }
    std::vector<IndexPath> visibleIndexPaths() const
    {
        std::vector<IndexPath> paths;
        for (auto& [ip, cell] : m_visible)
            paths.push_back(ip);
        return paths;
    }
    std::optional<IndexPath> indexPathOf(const Cell& cell) const
    {
        for (auto& [ip, shown] : m_visible)
            if (shown.get() == &cell)
                return ip;
        return std::nullopt;
    }
    void show(const IndexPath& ip, CellPtr cell) { m_visible[ip] = std::move(cell); }

    // Takes out, in index path order, every cell whose index path `wanted` does not count, and
    // hands it to enqueue(ip, cell) once it has left the cells in view.
    template<class Wanted, class Enqueue>
    void hideUnwanted(const Wanted& wanted, Enqueue&& enqueue)
    {
        for (auto it = m_visible.begin(); it != m_visible.end();) {
            if (wanted.count(it->first)) {
                ++it;
                continue;
            }
            auto ip = it->first;
            auto cell = it->second;
            it = m_visible.erase(it);
            enqueue(ip, cell);
        }
    }
    // Takes out every cell; all have left before the first is handed to enqueue(ip, cell).
    template<class Enqueue>
    void hideAll(Enqueue&& enqueue)
    {
        auto cells = std::exchange(m_visible, {});
        for (auto& [ip, cell] : cells)
            enqueue(ip, cell);
    }
    // After a batch update: cells and selected index paths follow `moves` (old index path to
    // new); cells without a move are handed to enqueue(ip, cell), selections without one end.
    template<class Enqueue>
    void applyMoves(const std::map<IndexPath, IndexPath>& moves, Enqueue&& enqueue)
    {
        auto cells = std::exchange(m_visible, {});
        for (auto& [ip, cell] : cells) {
            auto to = moves.find(ip);
            if (to == moves.end())
                enqueue(ip, cell);
            else
                m_visible[to->second] = cell;
        }
        std::set<IndexPath> selected;
        for (auto& ip : m_selected) {
            auto to = moves.find(ip);
            if (to != moves.end())
                selected.insert(to->second);
        }
        m_selected = std::move(selected);
    }

    // Selection.
    bool isSelected(const IndexPath& ip) const { return m_selected.count(ip) > 0; }
    std::vector<IndexPath> selectedIndexPaths() const { return { m_selected.begin(), m_selected.end() }; }
    std::optional<IndexPath> firstSelected() const
    {
        if (m_selected.empty())
            return std::nullopt;
        return *m_selected.begin();
    }
    // Every selected index path but `kept` (all of them when it is absent).
    std::vector<IndexPath> selectedExcept(const std::optional<IndexPath>& kept) const
    {
        std::vector<IndexPath> others;
        for (auto& ip : m_selected)
            if (!kept || ip != *kept)
                others.push_back(ip);
        return others;
    }
    void clearSelection() { m_selected.clear(); }
    void addSelection(const IndexPath& ip, bool animated)
    {
        m_selected.insert(ip);
        if (auto cell = cellAt(ip))
            showSelected(*cell, true, animated);
    }
    // False when the index path was not selected.
    bool removeSelection(const IndexPath& ip, bool animated)
    {
        if (!m_selected.erase(ip))
            return false;
        if (auto cell = cellAt(ip))
            showSelected(*cell, false, animated);
        return true;
    }
    // Selection by the program: without multiple selection (or for no index path) the others are
    // deselected first; then `ip` is selected when the owner has it (`exists`). Returns whether
    // it was.
    bool select(const std::optional<IndexPath>& ip, bool exists, bool allowsMultipleSelection, bool animated)
    {
        if (!allowsMultipleSelection || !ip)
            for (auto& other : selectedExcept(ip))
                removeSelection(other, animated);
        if (!ip || !exists)
            return false;
        addSelection(*ip, animated);
        return true;
    }

    // A tap shows the cell highlighted for a moment.
    static void flashHighlight(const CellPtr& cell)
    {
        if (!cell)
            return;
        showHighlighted(*cell, true);
        showHighlighted(*cell, false);
    }

    // Touches: the row a touch went down on stays highlighted until the touch ends. `lookup`
    // finds the cell in view for an index path.
    const std::optional<IndexPath>& touched() const { return m_touched; }
    template<class Lookup>
    void beginTouch(std::optional<IndexPath> at, const Lookup& lookup)
    {
        m_touched = std::move(at);
        if (m_touched)
            if (auto cell = lookup(*m_touched))
                showHighlighted(*cell, true);
    }
    template<class Lookup>
    void endTouch(const Lookup& lookup)
    {
        if (!m_touched)
            return;
        if (auto cell = lookup(*m_touched))
            showHighlighted(*cell, false);
        m_touched.reset();
    }

private:
    Cells m_visible;
    std::set<IndexPath> m_selected;
    std::optional<IndexPath> m_touched;
};

}
