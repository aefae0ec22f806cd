#pragma once

#include "catalogue/QVCollapsableSectionHeaderEventProtocol.h"
#include "catalogue/QVCollapsableSectionItemProtocol.h"
#include "catalogue/QVCollapsableTableViewDelegate.h"

#include "platform/foundation/Object.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <memory>
#include <vector>

// Data source and delegate of a table whose sections open and close when their header is tapped.
// The owning screen (the delegate) keeps the section models and makes the cells; the open and
// marked states live in the section models. With the delegate's single-open rule, a tap opens the
// tapped section and closes every other one (the tapped one stays marked when it closes). Main
// thread only.
class QVCollapsableTableViewObject : public fnd::Object,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public QVCollapsableSectionHeaderEventProtocol {
public:
    static std::shared_ptr<QVCollapsableTableViewObject> create()
    {
        return std::shared_ptr<QVCollapsableTableViewObject>(new QVCollapsableTableViewObject);
    }
    std::string className() const override { return "QVCollapsableTableViewObject"; }

    std::shared_ptr<QVCollapsableTableViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QVCollapsableTableViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // Rows 0 to the count of the model's items - 1 of that section.
    static std::vector<ui::IndexPath> indexPathsForSection(std::ptrdiff_t section, const QVCollapsableSectionItemProtocol* menuSection);

    // Table data source.
    std::ptrdiff_t numberOfSectionsInTableView(ui::TableView&) override;
    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

    // Table delegate.
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, std::ptrdiff_t) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, std::ptrdiff_t section) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

    // A section header was tapped: opens or closes its section (and, single-open, the others) in
    // one batch of updates with faded rows, then tells the delegate. A tag outside the data
    // changes nothing.
    void userTapped(const std::shared_ptr<ui::View>& header) override;

protected:
    QVCollapsableTableViewObject() = default;

private:
    std::weak_ptr<QVCollapsableTableViewDelegate> m_delegate;
};
