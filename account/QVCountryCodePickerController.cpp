/*
 * Builds a modal picker of calling codes from a plist dictionary whose keys are sections and whose
 * values are lists of "name+code" strings. viewDidLoad creates a free-standing navigation bar with
 * a cross, a plain table under it and an index strip laid over the table's right edge. It then
 * reads the file, has resetTableData put the sections in display order, reloads the table and
 * gives the strip the table's index titles. The data-source methods parse a section's entries
 * again on each call through entriesInSection. A row tap passes name and code to the pick handler,
 * then dismisses the controller.
 */
#include "account/QVCountryCodePickerController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/Path.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Touch.h"

#include <algorithm>

CM_DEFINE_CLASS(QVCountryCodePickerController)

namespace {

// Width of the index strip; cells also keep IndexWidth - 12 = 14 points clear at their right edge
// for it.
constexpr double IndexWidth = 26;
// Height of each title's row in the strip, used both to lay the rows out and to map a touch back
// to a row.
constexpr double IndexRowHeight = 15;

// The search symbol at the top of the index: a small magnifying glass.
class SearchSymbolView : public ui::View {
public:
    // Draws a ring of radius 3.2 centred one point up and left of the view's centre, plus a handle
    // from 0.7r to 1.6r along the down-right diagonal; in a 26 x 15 row the centre is (12, 6.5).
    void drawRect(gfx::Painter& painter, const gfx::Rect&) override
    {
        gfx::Rect b = bounds();
        double r = 3.2;
        gfx::Point c { b.width() / 2 - 1, b.height() / 2 - 1 };
        painter.setStrokeColor(tint);
        painter.setLineWidth(1.2);
        painter.stroke(gfx::Path::ellipse({ c.x - r, c.y - r, 2 * r, 2 * r }));
        painter.stroke(gfx::Path::line({ c.x + r * 0.7, c.y + r * 0.7 }, { c.x + r * 1.6, c.y + r * 1.6 }));
    }
    // Stroke colour for the glass, set by setTitles before the view is added.
    gfx::Color tint;

protected:
    SearchSymbolView() = default;
    friend class ui::View;
};

// The section index along the right edge of the list: the table's index titles from top to
// bottom, centred in the strip's height; a touch scrolls the table to that title's section.
class IndexStrip : public ui::View {
public:
    // Rebuilds one subview per title. The search sentinel becomes the drawn glass; every other
    // title becomes a centred label, 10 pt bold when it has more than one character and 11 pt
    // otherwise.
    void setTitles(const std::vector<std::string>& titles)
    {
        // Drops the previous rows, so calling this again does not stack a second set of titles.
        for (auto& old : subviews())
            old->removeFromSuperview();
        m_count = titles.size();
        gfx::Color tint = gfx::Color::fromHex(0x007AFF);
        for (auto& title : titles) {
            if (title == ui::TableView::IndexSearch) {
                auto symbol = ui::View::make<SearchSymbolView>(gfx::Rect {});
                symbol->tint = tint;
                symbol->setBackgroundColor(gfx::Color::clear());
                addSubview(symbol);
                continue;
            }
            auto label = ui::Label::create();
            label->setText(title);
            label->setFont(gfx::Font::boldSystemFontOfSize(title.size() > 1 ? 10 : 11));
            label->setTextColor(tint);
            label->setTextAlignment(gfx::TextAlignment::Center);
            addSubview(label);
        }
        setNeedsLayout();
    }

    void layoutSubviews() override
    {
        ui::View::layoutSubviews();
        // Stacks the rows as one block centred in the strip's height: a 300-point strip with 10
        // titles gives top = (300 - 150) / 2 = 75. A block taller than the strip starts at 0 and
        // runs past the bottom.
        double top = std::max(0.0, (bounds().height() - IndexRowHeight * m_count) / 2);
        for (auto& item : subviews()) {
            item->setFrame({ 0, top, bounds().width(), IndexRowHeight });
            top += IndexRowHeight;
        }
    }

    // Maps the lifted touch's y to a title index with the same top as layoutSubviews. With top 75,
    // y = 100 gives (100 - 75) / 15 = 1.67, which truncates to index 1. The check y >= top is
    // needed because any y up to 15 points above the block would also truncate to 0.
    void touchesEnded(const ui::TouchSet& touches, const ui::Event&) override
    {
        auto table = m_table.lock();
        if (!table || touches.empty() || m_count == 0)
            return;
        auto point = touches.front()->locationInView(sharedView());
        double top = std::max(0.0, (bounds().height() - IndexRowHeight * m_count) / 2);
        auto index = static_cast<std::ptrdiff_t>((point.y - top) / IndexRowHeight);
        if (point.y >= top && index < static_cast<std::ptrdiff_t>(m_count))
            table->selectSectionIndexTitle(index);
    }

    // Held weakly, so the strip does not keep the table alive; once the table is gone, touches do
    // nothing.
    std::weak_ptr<ui::TableView> m_table;

protected:
    IndexStrip() = default;
    friend class ui::View;

private:
    // Title count from the last setTitles call, shared by layout and hit-testing.
    std::size_t m_count { 0 };
};

}

// Created through shared_ptr because viewDidLoad calls shared_from_this for the delegate, data
// source and the cross's action.
std::shared_ptr<QVCountryCodePickerController> QVCountryCodePickerController::create()
{
    return std::shared_ptr<QVCountryCodePickerController>(new QVCountryCodePickerController);
}

// Splits at the first "+" and keeps that "+" on the code, then erases every "+" from it. "Name+86"
// gives ("Name", "86"), "A+1+2" gives ("A", "12"), and "+44" gives an empty name.
std::optional<QVCountryCodePickerController::Entry> QVCountryCodePickerController::splitEntry(const std::string& entry)
{
    auto plus = entry.find('+');
    if (plus == std::string::npos)
        return std::nullopt;
    Entry split { entry.substr(0, plus), entry.substr(plus) };
    std::erase(split.code, '+');
    return split;
}

void QVCountryCodePickerController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::white());

    // The cross's action captures this weakly, so the bar item does not keep the controller alive.
    std::weak_ptr<QVCountryCodePickerController> weak = std::static_pointer_cast<QVCountryCodePickerController>(shared_from_this());
    m_navigationBar = ui::NavigationBar::create({ 0, 0, view()->bounds().width(), ui::NavigationBar::Height });
    auto item = ui::NavigationItem::create("选择国家地区");
    auto cross = ui::BarButtonItem::create(ui::BarButtonSystemItem::Stop, [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock())
            self->onCancelAction();
    });
    cross->setTintColor(gfx::Color::black());
    item->setLeftBarButtonItem(cross);
    m_navigationBar->pushNavigationItem(item, false);
    view()->addSubview(m_navigationBar);
    m_navigationBar->makeConstraints([](ui::ConstraintMaker& m) {
        m.top.equalToSuperview();
        m.left.equalToSuperview();
        m.right.equalToSuperview();
        m.height.equalTo(ui::NavigationBar::Height);
    });

    // Inserted below the bar and pinned under it, so rows scroll beneath the bar and never over
    // it.
    m_tableView = ui::TableView::create(view()->bounds(), ui::TableViewStyle::Plain);
    m_tableView->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    m_tableView->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    view()->insertSubviewBelow(m_tableView, m_navigationBar);
    auto bar = m_navigationBar;
    m_tableView->makeConstraints([bar](ui::ConstraintMaker& m) {
        m.top.equalTo(bar, ui::LayoutAttribute::Bottom);
        m.left.equalToSuperview();
        m.right.equalToSuperview();
        m.bottom.equalToSuperview();
    });

    // Placed above the table and matched to its top and bottom, so touches on the right 26 points
    // go to the strip and not to the rows.
    auto strip = ui::View::make<IndexStrip>(gfx::Rect {});
    strip->m_table = m_tableView;
    strip->setBackgroundColor(gfx::Color::clear());
    view()->insertSubviewAbove(strip, m_tableView);
    auto table = m_tableView;
    strip->makeConstraints([table](ui::ConstraintMaker& m) {
        m.top.equalTo(table, ui::LayoutAttribute::Top);
        m.bottom.equalTo(table, ui::LayoutAttribute::Bottom);
        m.right.equalToSuperview();
        m.width.equalTo(IndexWidth);
    });
    m_indexStrip = strip;

    // A missing resource, an unreadable file or a non-dictionary root all become an empty
    // dictionary, which resetTableData turns into zero sections.
    auto path = fnd::Bundle::mainBundle().pathForResource(ResourceName, "plist");
    auto read = path ? fnd::PropertyList::read(*path) : std::nullopt;
    m_allDatas = read && read->isDictionary() ? *read : fnd::Value::dictionary();
    // Sections must exist before reloadData asks for counts, and the strip reads the table's index
    // titles only after the reload.
    resetTableData();
    m_tableView->reloadData();
    strip->setTitles(m_tableView->sectionIndexTitles());
}

// With keys A, B, Z the sections become [search, Z, A, B]: the sentinel, then the key that sorts
// last, then the rest in order. With no keys the list stays empty and has no sentinel.
void QVCountryCodePickerController::resetTableData()
{
    m_tableDatas = m_allDatas;
    m_tableSections.clear();
    auto keys = m_allDatas.keys();
    if (keys.empty())
        return;
    std::sort(keys.begin(), keys.end());
    m_tableSections.push_back(ui::TableView::IndexSearch);
    m_tableSections.insert(m_tableSections.end(), keys.begin(), keys.end());
    auto last = m_tableSections.back();
    m_tableSections.pop_back();
    m_tableSections.insert(m_tableSections.begin() + 1, last);
}

// Out-of-range sections give no entries. Non-string items and strings without "+" are skipped, so
// row indices count only usable entries, and row counts, cells and taps all index this same
// filtered list.
std::vector<QVCountryCodePickerController::Entry> QVCountryCodePickerController::entriesInSection(std::ptrdiff_t section) const
{
    std::vector<Entry> entries;
    if (section < 0 || section >= static_cast<std::ptrdiff_t>(m_tableSections.size()))
        return entries;
    for (auto& text : m_tableDatas[m_tableSections[section]].items()) {
        if (auto entry = text.isString() ? splitEntry(*text.asString()) : std::nullopt)
            entries.push_back(std::move(*entry));
    }
    return entries;
}

void QVCountryCodePickerController::onCancelAction()
{
    dismissViewController(true);
}

std::ptrdiff_t QVCountryCodePickerController::numberOfSectionsInTableView(ui::TableView&)
{
    return static_cast<std::ptrdiff_t>(m_tableSections.size());
}

std::ptrdiff_t QVCountryCodePickerController::numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section)
{
    return static_cast<std::ptrdiff_t>(entriesInSection(section).size());
}

// New cells get the Value1 style with a clear, non-interactive spacer as the accessory. A row
// outside the section's entries returns the cell without setting its text.
std::shared_ptr<ui::TableViewCell> QVCountryCodePickerController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto cell = table.dequeueReusableCellWithIdentifier(CellIdentifier);
    if (!cell) {
        cell = ui::TableViewCell::create(ui::TableViewCellStyle::Value1, CellIdentifier);
        // Keeps the code clear of the section index that lies over the right edge.
        auto room = ui::View::create({ 0, 0, IndexWidth - 12, 1 });
        room->setBackgroundColor(gfx::Color::clear());
        room->setUserInteractionEnabled(false);
        cell->setAccessoryView(room);
    }
    auto entries = entriesInSection(indexPath.section);
    if (indexPath.row < 0 || indexPath.row >= static_cast<std::ptrdiff_t>(entries.size()))
        return cell;
    auto& entry = entries[indexPath.row];
    cell->textLabel()->setText(entry.name);
    if (auto detail = cell->detailTextLabel())
        detail->setText("+" + entry.code);
    return cell;
}

// Section 0 is the search sentinel and gets no header; every other section is titled with its key.
std::optional<std::string> QVCountryCodePickerController::titleForHeaderInSection(ui::TableView&, std::ptrdiff_t section)
{
    if (section <= 0 || section >= static_cast<std::ptrdiff_t>(m_tableSections.size()))
        return std::nullopt;
    return m_tableSections[section];
}

// The sentinel comes first, so the strip shows the glass at its top.
std::vector<std::string> QVCountryCodePickerController::sectionIndexTitlesForTableView(ui::TableView&)
{
    return m_tableSections;
}

// Entries are parsed again, as in numberOfRowsInSection, so the tapped row matches the entry
// shown.
void QVCountryCodePickerController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    auto entries = entriesInSection(indexPath.section);
    if (indexPath.row < 0 || indexPath.row >= static_cast<std::ptrdiff_t>(entries.size()))
        return;
    // Keeps the controller alive while the handler runs and the dismissal follows, even if the
    // handler drops the owner's reference. The controller dismisses whether or not a handler is
    // set.
    auto keep = sharedController();
    if (m_pickHandler)
        m_pickHandler(entries[indexPath.row].name, entries[indexPath.row].code);
    onCancelAction();
}
