/*
 * Builds a picker of columns, each a vertical scroll view of row views, with a translucent band
 * over the centred selected row. Setting the data source or delegate only sets m_needsReload. Each
 * public query first calls ensureLoaded, and layoutSubviews either reloads or just lays out. A
 * column's Wheel snaps drags to whole rows; once scrolling stops, wheelStopped turns the offset
 * into the selected row and tells the delegate. A top inset of half the spare height puts row 0 in
 * the band at the topmost offset.
 */
#include "platform/ui/PickerView.h"

#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace ui {

// Snaps a column's drag to whole rows and reports the row it stops on.
class PickerView::Wheel : public ScrollViewDelegate {
public:
    Wheel(std::weak_ptr<PickerView> picker, std::ptrdiff_t component, double rowHeight)
        : m_picker(std::move(picker))
        , m_component(component)
        , m_rowHeight(rowHeight)
    {
    }

    void scrollViewWillEndDragging(ScrollView& scroll, gfx::Point, gfx::Point& target) override
    {
        // Offsets start at minus the top inset, where row 0 lies under the band.
        double top = -scroll.contentInset().top;
        double row = std::round((target.y - top) / m_rowHeight);
        double last = std::max(0.0, std::round((scroll.maximumContentOffset().y - top) / m_rowHeight));
        // Example: with row height 32, inset 80 and target y 30, round(110 / 32) gives row 3, so y
        // becomes -80 + 96 = 16; the clamp stops at the last reachable row.
        target.y = top + std::clamp(row, 0.0, last) * m_rowHeight;
    }
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override
    {
        if (!willDecelerate)
            stopped();
    }
    void scrollViewDidEndDecelerating(ScrollView&) override { stopped(); }

private:
    void stopped()
    {
        if (auto picker = m_picker.lock())
            picker->wheelStopped(m_component);
    }

    std::weak_ptr<PickerView> m_picker;
    std::ptrdiff_t m_component;
    double m_rowHeight;
};

std::shared_ptr<PickerView> PickerView::create(const gfx::Rect& frame) { return View::make<PickerView>(frame); }

PickerView::~PickerView() = default;

void PickerView::didCreate()
{
    setClipsToBounds(true);
    m_selectionBand = View::create();
    // The band sits above the columns but lets touches through to them.
    m_selectionBand->setUserInteractionEnabled(false);
    m_selectionBand->setBackgroundColor(gfx::Color::fromWhite(0, 0.05));
    addSubview(m_selectionBand);
}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> source)
{
    m_dataSource = std::move(source);
    // The reload is deferred to the next layout or query, so setting both source and delegate
    // builds the columns once.
    m_needsReload = true;
    setNeedsLayout();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> d)
{
    m_delegate = std::move(d);
    m_needsReload = true;
    setNeedsLayout();
}

void PickerView::ensureLoaded()
{
    if (m_needsReload)
        reloadAllComponents();
}

std::ptrdiff_t PickerView::numberOfComponents()
{
    ensureLoaded();
    return std::ssize(m_columns);
}

std::ptrdiff_t PickerView::numberOfRowsInComponent(std::ptrdiff_t component)
{
    ensureLoaded();
    return component >= 0 && component < std::ssize(m_columns) ? std::ssize(m_columns[component].rows) : 0;
}

double PickerView::rowHeightForComponent(std::ptrdiff_t component)
{
    ensureLoaded();
    return component >= 0 && component < std::ssize(m_columns) ? m_columns[component].rowHeight : 0;
}

void PickerView::reloadAllComponents()
{
    m_needsReload = false;
    for (auto& column : m_columns)
        column.scroll->removeFromSuperview();
    m_columns.clear();
    auto source = dataSource();
    // Negative counts from the data source become zero.
    auto count = source ? std::max<std::ptrdiff_t>(0, source->numberOfComponentsInPickerView(*this)) : 0;
    m_columns.resize(count);
    for (std::ptrdiff_t c = 0; c < count; ++c)
        buildColumn(c);
    layoutColumns();
}

void PickerView::reloadComponent(std::ptrdiff_t component)
{
    // A pending full reload covers this column too and may change the column count.
    if (m_needsReload) {
        reloadAllComponents();
        return;
    }
    if (component < 0 || component >= std::ssize(m_columns))
        return;
    buildColumn(component);
    layoutColumns();
}

void PickerView::buildColumn(std::ptrdiff_t c)
{
    auto keep = sharedView();
    auto source = dataSource();
    auto d = delegate();
    auto& column = m_columns[c];
    // A rebuilt column keeps its scroll view, and with it its place below the band.
    if (!column.scroll) {
        column.scroll = ScrollView::create();
        column.scroll->setShowsVerticalScrollIndicator(false);
        column.scroll->setAlwaysBounceVertical(true);
        insertSubviewBelow(column.scroll, m_selectionBand);
    }
    // Rows fall back to DefaultRowHeight when there is no delegate or it gives no height.
    column.rowHeight = (d ? d->rowHeightForComponent(*this, c) : std::nullopt).value_or(DefaultRowHeight);
    // A new Wheel is made on each build because it copies the row height.
    column.wheel = std::make_shared<Wheel>(std::static_pointer_cast<PickerView>(sharedView()), c, column.rowHeight);
    column.scroll->setDelegate(column.wheel);
    // The previous row views are offered back to the delegate by index for reuse; any it does not
    // return stay detached.
    auto old = std::move(column.rows);
    for (auto& row : old)
        row->removeFromSuperview();
    column.rows.clear();
    auto rows = source ? std::max<std::ptrdiff_t>(0, source->numberOfRowsInComponent(*this, c)) : 0;
    for (std::ptrdiff_t r = 0; r < rows; ++r) {
        std::shared_ptr<View> reusing = r < std::ssize(old) ? old[r] : nullptr;
        auto view = d ? d->viewForRow(*this, r, c, reusing) : nullptr;
        if (!view) {
            auto label = Label::create();
            label->setTextAlignment(gfx::TextAlignment::Center);
            label->setFont(gfx::Font::systemFontOfSize(21));
            // Rows without a custom view or title show "?".
            label->setText((d ? d->titleForRow(*this, r, c) : std::nullopt).value_or("?"));
            view = label;
        }
        column.scroll->addSubview(view);
        column.rows.push_back(view);
    }
    // Keeps the selection within the new row count; with no rows it is 0, but
    // selectedRowInComponent reports -1.
    column.selected = rows == 0 ? 0 : std::clamp<std::ptrdiff_t>(column.selected, 0, rows - 1);
}

void PickerView::layoutColumns()
{
    auto d = delegate();
    auto b = bounds();
    double fixed = 0;
    std::ptrdiff_t flexible = 0;
    std::vector<std::optional<double>> widths;
    for (std::ptrdiff_t c = 0; c < std::ssize(m_columns); ++c) {
        widths.push_back(d ? d->widthForComponent(*this, c) : std::nullopt);
        if (widths.back())
            fixed += *widths.back();
        else
            ++flexible;
    }
    // Columns without a delegate width share whatever the fixed columns leave. Example: in 320
    // points, one fixed 120-point column and two flexible ones give the flexible ones 100 each;
    // fixed widths wider than the bounds leave them 0.
    double share = flexible ? std::max(0.0, b.width() - fixed) / static_cast<double>(flexible) : 0;
    double x = 0;
    // The band takes the first column's row height.
    double band = m_columns.empty() ? DefaultRowHeight : m_columns.front().rowHeight;
    for (std::ptrdiff_t c = 0; c < std::ssize(m_columns); ++c) {
        auto& column = m_columns[c];
        double width = widths[c].value_or(share);
        column.scroll->setFrame({ x, 0, width, b.height() });
        // Insetting by half the spare height lets the first and last rows scroll into the centre.
        double pad = (b.height() - column.rowHeight) / 2;
        column.scroll->setContentInset({ pad, 0, pad, 0 });
        column.scroll->setContentSize({ width, column.rowHeight * static_cast<double>(column.rows.size()) });
        for (std::size_t r = 0; r < column.rows.size(); ++r)
            column.rows[r]->setFrame({ 0, column.rowHeight * static_cast<double>(r), width, column.rowHeight });
        // Each layout restores the selected row's offset, dropping any partial scroll.
        column.scroll->setContentOffset({ 0, -pad + column.rowHeight * static_cast<double>(column.selected) });
        x += width;
    }
    m_selectionBand->setFrame({ 0, (b.height() - band) / 2, b.width(), band });
}

void PickerView::layoutSubviews()
{
    View::layoutSubviews();
    if (m_needsReload)
        reloadAllComponents();
    else
        layoutColumns();
}

void PickerView::selectRow(std::ptrdiff_t row, std::ptrdiff_t component, bool animated)
{
    ensureLoaded();
    if (component < 0 || component >= std::ssize(m_columns))
        return;
    auto& column = m_columns[component];
    if (column.rows.empty())
        return;
    column.selected = std::clamp<std::ptrdiff_t>(row, 0, std::ssize(column.rows) - 1);
    // The selection is stored before scrolling, so selectedRowInComponent reflects it even while
    // an animated scroll runs.
    column.scroll->setContentOffset({ 0, -column.scroll->contentInset().top + column.rowHeight * static_cast<double>(column.selected) }, animated);
}

std::ptrdiff_t PickerView::selectedRowInComponent(std::ptrdiff_t component)
{
    ensureLoaded();
    if (component < 0 || component >= std::ssize(m_columns) || m_columns[component].rows.empty())
        return -1;
    return m_columns[component].selected;
}

std::shared_ptr<View> PickerView::viewForRow(std::ptrdiff_t row, std::ptrdiff_t component)
{
    ensureLoaded();
    if (component < 0 || component >= std::ssize(m_columns) || row < 0 || row >= std::ssize(m_columns[component].rows))
        return nullptr;
    return m_columns[component].rows[row];
}

std::shared_ptr<ScrollView> PickerView::scrollViewForComponent(std::ptrdiff_t component)
{
    ensureLoaded();
    return component >= 0 && component < std::ssize(m_columns) ? m_columns[component].scroll : nullptr;
}

void PickerView::wheelStopped(std::ptrdiff_t component)
{
    if (component >= std::ssize(m_columns))
        return;
    auto keep = sharedView();
    auto& column = m_columns[component];
    if (column.rows.empty())
        return;
    // Example: an offset of -16 with inset 80 and row height 32 gives position 64 / 32 = 2.
    double position = (column.scroll->contentOffset().y + column.scroll->contentInset().top) / column.rowHeight;
    // lround picks the nearest row, and the clamp covers a bounce past either end.
    column.selected = std::clamp<std::ptrdiff_t>(std::lround(position), 0, std::ssize(column.rows) - 1);
    if (auto d = delegate())
        d->didSelectRow(*this, column.selected, component);
}

}
