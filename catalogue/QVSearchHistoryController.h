#pragma once

#include "core/QVBaseViewController.h"

#include "platform/foundation/Properties.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The search entry that the home pages present modally: a text field over the stored search
// history, newest first. Submitting a text or choosing a row records it, closes the screen and
// then hands the text to `searchHandler`; the cancel button only closes. The history is kept in
// user defaults under "kQVSearchRecords" as an array of texts, oldest first, each at most once.
// Scene "QVSearchHistoryController" of "PromoteSales". Main thread only.
class QVSearchHistoryController : public QVBaseViewController,
                                  public ui::TextFieldDelegate,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
    CM_PROPERTIES(QVSearchHistoryController, QVBaseViewController);

public:
    static constexpr const char* RecordsKey = "kQVSearchRecords";
    static constexpr const char* HeaderTitle = "历史搜索";
    static constexpr const char* CleanAlertTitle = "确定清空历史搜索吗?";

    using SearchHandler = std::function<void(const std::string&)>;

    static std::shared_ptr<QVSearchHistoryController> create();

    const SearchHandler& searchHandler() const { return m_searchHandler; }
    void setSearchHandler(SearchHandler handler) { m_searchHandler = std::move(handler); }

    // Outlets, connected by the scene. Setting a new field makes this screen its delegate and
    // gives it the "SearchIcon" magnifier as its left view, always shown.
    std::shared_ptr<ui::TextField> searchTF() const { return m_searchTF.lock(); }
    void setSearchTF(const std::shared_ptr<ui::TextField>& field);
    std::shared_ptr<ui::Button> cancelBtn() const { return m_cancelBtn.lock(); }
    void setCancelBtn(const std::shared_ptr<ui::Button>& button) { m_cancelBtn = button; }
    std::shared_ptr<ui::TableView> historyTableView() const { return m_historyTableView.lock(); }
    void setHistoryTableView(const std::shared_ptr<ui::TableView>& table) { m_historyTableView = table; }

    // The stored history, oldest first, and the same texts newest first as the table shows them.
    const std::vector<std::string>& searchRecords() const { return m_searchRecords; }
    const std::vector<std::string>& tmpRecords() const { return m_tmpRecords; }

    // The field takes the keyboard at load, or, when the view is not in a window yet, as soon as
    // the screen has first appeared.
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Reads the stored history: an array of texts becomes searchRecords; anything else (nothing
    // stored, another kind of value, an array holding something that is not a text) an empty
    // history. tmpRecords becomes the reverse.
    void loadSearchRecords();
    // Writes searchRecords and flushes the defaults to disk at once.
    void saveSearchRecords();
    // Moves the text to the end of searchRecords (removing any equal entry first).
    void recordSearchText(const std::string& text);

    // Closes the screen without animation; once closed, a text (nullopt for the cancel button)
    // goes to searchHandler.
    void onCancelAction(const std::optional<std::string>& text);
    // With a history: asks "确定清空历史搜索吗?" and, on "确定", empties and saves it.
    void onCleanHistoryAction();

    // The field's return key: a text that is not empty once trimmed is recorded, saved and
    // handed on; the field always resigns.
    bool shouldReturn(ui::TextField&) override;

    std::ptrdiff_t numberOfSectionsInTableView(ui::TableView&) override { return 1; }
    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, std::ptrdiff_t) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void scrollViewWillBeginDragging(ui::ScrollView&) override;

protected:
    QVSearchHistoryController() = default;

private:
    SearchHandler m_searchHandler;
    std::weak_ptr<ui::TextField> m_searchTF;
    std::weak_ptr<ui::Button> m_cancelBtn;
    std::weak_ptr<ui::TableView> m_historyTableView;
    std::vector<std::string> m_searchRecords;
    std::vector<std::string> m_tmpRecords;
    bool m_focusPending { false };
};
