#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The list of countries and regions with their calling codes, read from the bundle's
// "countryCode.plist" (section key -> entries "name+code"), presented modally under its own bar
// "选择国家地区" with a cross. The section that sorts last (the common ones, "常用") shows first;
// the index at the right starts with the search symbol. A pick hands (name, code without "+")
// to pickHandler and closes the picker; the cross closes it without a pick.
//
// A missing or damaged list, or one without sections, shows an empty table (the cross still
// closes it); entries without "+" are left out.
class QVCountryCodePickerController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
    CM_PROPERTIES(QVCountryCodePickerController, ui::ViewController);

public:
    static constexpr const char* CellIdentifier = "PickerTableCellIdentifier";
    static constexpr const char* ResourceName = "countryCode";

    using PickHandler = std::function<void(const std::string& name, const std::string& code)>;

    static std::shared_ptr<QVCountryCodePickerController> create();

    const std::shared_ptr<ui::TableView>& tableView() const { return m_tableView; }
    const fnd::Value& allDatas() const { return m_allDatas; }
    const std::vector<std::string>& tableSections() const { return m_tableSections; }
    const fnd::Value& tableDatas() const { return m_tableDatas; }
    const PickHandler& pickHandler() const { return m_pickHandler; }
    void setPickHandler(PickHandler handler) { m_pickHandler = std::move(handler); }
    // The free-standing bar (null before the view loads).
    const std::shared_ptr<ui::NavigationBar>& navigationBar() const { return m_navigationBar; }

    // An entry "name+code": the name before the first "+", the code after it without any "+".
    // Nullopt for an entry without "+".
    struct Entry {
        std::string name;
        std::string code;
    };
    static std::optional<Entry> splitEntry(const std::string& entry);

    void viewDidLoad() override;
    // Sections in display order (the search sentinel, the last-sorting key, the other keys in
    // order) and each section's usable entries.
    void resetTableData();
    void onCancelAction();

    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::Default; }
    bool prefersStatusBarHidden() const override { return false; }

    std::ptrdiff_t numberOfSectionsInTableView(ui::TableView&) override;
    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView&) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

protected:
    QVCountryCodePickerController() = default;

private:
    std::vector<Entry> entriesInSection(std::ptrdiff_t section) const;

    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<ui::NavigationBar> m_navigationBar;
    std::shared_ptr<ui::View> m_indexStrip;
    fnd::Value m_allDatas;
    std::vector<std::string> m_tableSections;
    fnd::Value m_tableDatas;
    PickHandler m_pickHandler;
};
