/*
 * Builds a table view for the controller and answers the table's data-source and delegate
 * questions from the static sections in m_static. loadView creates the table at the main screen's
 * bounds and installs the controller as both data source and delegate. Each lookup checks the
 * section and row range and falls back to zero rows, a null cell or no title.
 */
#include "platform/ui/TableViewController.h"

#include "platform/ui/Screen.h"

namespace ui {

// The constructor is protected, so create calls new directly rather than make_shared.
std::shared_ptr<TableViewController> TableViewController::create(TableViewStyle style)
{
    return std::shared_ptr<TableViewController>(new TableViewController(style));
}

TableViewController::TableViewController(TableViewStyle style)
    : m_style(style)
{
}

std::shared_ptr<TableView> TableViewController::tableView() { return std::dynamic_pointer_cast<TableView>(view()); }

void TableViewController::loadView()
{
    auto table = TableView::create(Screen::mainScreen().bounds(), m_style);
    // sharedController is the controller's own shared pointer; casting it to each interface makes
    // this same object both data source and delegate.
    auto self = std::static_pointer_cast<TableViewController>(sharedController());
    table->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    setView(table);
}

void TableViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    auto table = tableView();
    if (!table)
        return;
    // Each selected row is deselected with the appearance's own animation flag, before the screen
    // shows.
    if (m_clearsSelection) {
        for (auto& ip : table->indexPathsForSelectedRows())
            table->deselectRowAtIndexPath(ip, animated);
    }
}

void TableViewController::setStaticSections(std::vector<StaticSection> sections)
{
    m_static = std::move(sections);
    // The isViewLoaded check keeps tableView from being called before there is a table, so new
    // sections are only reloaded into an existing one.
    if (isViewLoaded())
        if (auto table = tableView())
            table->reloadData();
}

std::ptrdiff_t TableViewController::numberOfSectionsInTableView(TableView&) { return std::ssize(m_static); }

std::ptrdiff_t TableViewController::numberOfRowsInSection(TableView&, std::ptrdiff_t s)
{
    // Any section outside m_static, negative included, has zero rows instead of indexing past the
    // vector.
    return s >= 0 && s < std::ssize(m_static) ? std::ssize(m_static[s].cells) : 0;
}

std::shared_ptr<TableViewCell> TableViewController::cellForRowAtIndexPath(TableView&, const IndexPath& ip)
{
    if (ip.section < 0 || ip.section >= std::ssize(m_static) || ip.row < 0 || ip.row >= std::ssize(m_static[ip.section].cells))
        return nullptr;
    return m_static[ip.section].cells[ip.row];
}

std::optional<std::string> TableViewController::titleForHeaderInSection(TableView&, std::ptrdiff_t s)
{
    return s >= 0 && s < std::ssize(m_static) ? m_static[s].headerTitle : std::nullopt;
}

std::optional<std::string> TableViewController::titleForFooterInSection(TableView&, std::ptrdiff_t s)
{
    return s >= 0 && s < std::ssize(m_static) ? m_static[s].footerTitle : std::nullopt;
}

std::optional<double> TableViewController::heightForRowAtIndexPath(TableView& table, const IndexPath& ip)
{
    // A row is as high as its static cell's current frame, e.g. a cell framed 44 points high gives
    // a 44-point row; a missing cell answers nullopt.
    if (auto cell = cellForRowAtIndexPath(table, ip))
        return cell->frame().height();
    return std::nullopt;
}

}
