/*
 * Drives a collapsible table by asking the delegate for the section models on every call and
 * reading the open state from them. Row counts follow each model's isExpan. Headers are dequeued
 * with the delegate's reuse identifier and tagged with their section. A header tap comes back
 * through userTapped, which changes the model states and inserts or deletes rows in one batch.
 * Models arrive as fnd::Object and are cast to the section protocol where needed.
 */
#include "catalogue/QVCollapsableTableViewObject.h"

#include "catalogue/QVCollapsableSectionHeaderProtocol.h"

#include "platform/ui/TableViewHeaderFooterView.h"

namespace {

// Null for a null element or one not adopting the section protocol; such sections get no rows and
// no header model.
QVCollapsableSectionItemProtocol* sectionItem(const std::shared_ptr<fnd::Object>& element)
{
    return dynamic_cast<QVCollapsableSectionItemProtocol*>(element.get());
}

QVCollapsableSectionHeaderProtocol* sectionHeader(const std::shared_ptr<ui::View>& view)
{
    return dynamic_cast<QVCollapsableSectionHeaderProtocol*>(view.get());
}

}

std::vector<ui::IndexPath> QVCollapsableTableViewObject::indexPathsForSection(std::ptrdiff_t section,
    const QVCollapsableSectionItemProtocol* menuSection)
{
    std::vector<ui::IndexPath> paths;
    // A null model gives no paths.
    std::size_t count = menuSection ? menuSection->itemsCount() : 0;
    paths.reserve(count);
    for (std::size_t row = 0; row < count; ++row)
        paths.push_back(ui::IndexPath::forRow(static_cast<std::ptrdiff_t>(row), section));
    return paths;
}

std::ptrdiff_t QVCollapsableTableViewObject::numberOfSectionsInTableView(ui::TableView&)
{
    auto delegate = this->delegate();
    return delegate ? static_cast<std::ptrdiff_t>(delegate->collapsableTableData().size()) : 0;
}

std::ptrdiff_t QVCollapsableTableViewObject::numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section)
{
    auto delegate = this->delegate();
    // A missing delegate, a negative section or a section past the data all give zero rows instead
    // of indexing out of range.
    if (!delegate || section < 0)
        return 0;
    auto data = delegate->collapsableTableData();
    if (static_cast<std::size_t>(section) >= data.size())
        return 0;
    auto* item = sectionItem(data[section]);
    // For example, a section with 3 items has 3 rows while open and 0 while closed.
    return item && item->isExpan() ? static_cast<std::ptrdiff_t>(item->itemsCount()) : 0;
}

std::shared_ptr<ui::TableViewCell> QVCollapsableTableViewObject::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto delegate = this->delegate();
    return delegate ? delegate->cellForRowAtIndexPath(table, indexPath) : nullptr;
}

std::optional<double> QVCollapsableTableViewObject::heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto delegate = this->delegate();
    // The delegate's height is used when it gives one; otherwise the table's default rowHeight.
    // The header height below follows the same rule.
    if (auto height = delegate ? delegate->heightForRowAtIndexPath(table, indexPath) : std::nullopt)
        return height;
    return table.rowHeight();
}

std::optional<double> QVCollapsableTableViewObject::heightForHeaderInSection(ui::TableView& table, std::ptrdiff_t section)
{
    auto delegate = this->delegate();
    if (auto height = delegate ? delegate->heightForHeaderInSection(table, section) : std::nullopt)
        return height;
    return table.sectionHeaderHeight();
}

std::shared_ptr<ui::View> QVCollapsableTableViewObject::viewForHeaderInSection(ui::TableView& table, std::ptrdiff_t section)
{
    auto delegate = this->delegate();
    if (!delegate)
        return nullptr;
    std::shared_ptr<ui::View> header = table.dequeueReusableHeaderFooterViewWithIdentifier(delegate->sectionHeaderReuseIdentifier());
    if (!header)
        return nullptr;
    // The tag is how userTapped later finds the section a tap came from.
    header->setTag(static_cast<int>(section));
    if (auto* headerProtocol = sectionHeader(header)) {
        // This object receives the header's taps; the header is handed a weak pointer.
        headerProtocol->setInteractionDelegate(
            std::dynamic_pointer_cast<QVCollapsableSectionHeaderEventProtocol>(shared_from_this()));
        auto data = delegate->collapsableTableData();
        // The model is passed only for a section that exists and adopts the section protocol;
        // otherwise this call leaves the header's model unchanged.
        if (section >= 0 && static_cast<std::size_t>(section) < data.size() && sectionItem(data[section]))
            headerProtocol->setSectionModel(data[section]);
    }
    return header;
}

void QVCollapsableTableViewObject::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    if (auto delegate = this->delegate())
        delegate->didSelectRowAtIndexPath(table, indexPath);
}

void QVCollapsableTableViewObject::userTapped(const std::shared_ptr<ui::View>& header)
{
    auto delegate = this->delegate();
    if (!delegate || !header)
        return;
    auto table = delegate->collapsableTableView();
    auto data = delegate->collapsableTableData();
    // The tag set in viewForHeaderInSection, that is, the section index.
    std::ptrdiff_t tag = header->tag();
    if (!table || tag < 0 || static_cast<std::size_t>(tag) >= data.size())
        return;
    // Keeps this object alive for the rest of the call, in case a callback below drops the last
    // outside reference.
    auto keepAlive = shared_from_this();
    auto tapped = data[tag];
    bool single = delegate->singleOpenSelectionOnly().value_or(false);
    auto* tappedHeader = sectionHeader(header);

    // All changes go into one update batch, so the table animates them together. The model states
    // are changed before each insert or delete, so the row counts agree when the batch ends.
    table->beginUpdates();
    for (std::size_t index = 0; index < data.size(); ++index) {
        auto* item = sectionItem(data[index]);
        if (!item)
            continue;
        auto section = static_cast<std::ptrdiff_t>(index);
        // An open tapped section closes: its rows are deleted, and it stays marked only under the
        // single-open rule.
        if (data[index] == tapped && item->isExpan()) {
            item->setIsExpan(false);
            item->setIsSelected(single);
            if (tappedHeader)
                tappedHeader->closeAnimated(true);
            table->deleteRowsAtIndexPaths(indexPathsForSection(tag, item), ui::TableViewRowAnimation::Fade);
        } else if (data[index] == tapped) {
            item->setIsExpan(true);
            item->setIsSelected(true);
            if (tappedHeader)
                tappedHeader->openAnimated(true);
            table->insertRowsAtIndexPaths(indexPathsForSection(tag, item), ui::TableViewRowAnimation::Fade);
        } else if (item->isExpan() && single) {
            item->setIsExpan(false);
            item->setIsSelected(false);
            if (auto* other = sectionHeader(table->headerViewForSection(section)))
                other->closeAnimated(true);
            table->deleteRowsAtIndexPaths(indexPathsForSection(section, item), ui::TableViewRowAnimation::Fade);
        } else if (single && item->isSelected()) {
            item->setIsSelected(false);
        }
    }
    table->endUpdates();

    // Called after the batch ends, so the delegate sees the new states.
    delegate->didSelectHeaderAtSection(*table, tag);
}
