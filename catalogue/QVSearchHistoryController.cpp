/*
 * The search-history screen keeps two lists: m_searchRecords, oldest first, which is what user
 * defaults hold, and m_tmpRecords, its reverse, which the table reads. loadSearchRecords rebuilds
 * both from defaults. Choosing a row or submitting a text moves it to the end of m_searchRecords,
 * saves, and then onCancelAction dismisses the screen and hands the text to the handler. Clearing
 * empties both lists, saves and reloads the table.
 */
#include "catalogue/QVSearchHistoryController.h"

#include "catalogue/QVHistorySearchCell.h"
#include "catalogue/QVSearchTextTrimming.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ImageView.h"
#include "ui/AlertAction.h"
#include "ui/AlertViewManager.h"

#include <algorithm>

CM_DEFINE_CLASS(QVSearchHistoryController)

std::shared_ptr<QVSearchHistoryController> QVSearchHistoryController::create()
{
    return std::shared_ptr<QVSearchHistoryController>(new QVSearchHistoryController);
}

void QVSearchHistoryController::setSearchTF(const std::shared_ptr<ui::TextField>& field)
{
    // Setting the same field again returns here, so its delegate and left view are not set a
    // second time.
    if (field == m_searchTF.lock())
        return;
    m_searchTF = field;
    if (!field)
        return;
    field->setDelegate(std::dynamic_pointer_cast<ui::TextFieldDelegate>(sharedController()));
    field->setLeftView(ui::ImageView::create(gfx::Image::named("SearchIcon")));
    field->setLeftViewMode(ui::TextFieldViewMode::Always);
}

void QVSearchHistoryController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // A failed focus at load is retried once in viewDidAppear.
    if (auto field = searchTF())
        m_focusPending = !field->becomeFirstResponder();
    loadSearchRecords();
    if (auto table = historyTableView())
        table->reloadData();
}

void QVSearchHistoryController::viewDidAppear(bool animated)
{
    QVBaseViewController::viewDidAppear(animated);
    if (!m_focusPending)
        return;
    m_focusPending = false;
    if (auto field = searchTF())
        field->becomeFirstResponder();
}

void QVSearchHistoryController::loadSearchRecords()
{
    m_searchRecords.clear();
    auto stored = fnd::UserDefaults::standardUserDefaults().objectForKey(RecordsKey);
    // With nothing stored, or a value that is not an array, the records stay empty.
    if (stored.isArray()) {
        for (const auto& entry : stored.items()) {
            if (!entry.isString()) {
                // Not a history this screen wrote: start afresh rather than show a part of it.
                m_searchRecords.clear();
                break;
            }
            m_searchRecords.push_back(entry.stringValue());
        }
    }
    // For example stored ["a","b","c"] gives the table c, b, a.
    m_tmpRecords.assign(m_searchRecords.rbegin(), m_searchRecords.rend());
}

void QVSearchHistoryController::saveSearchRecords()
{
    fnd::Value::Array records;
    for (const auto& text : m_searchRecords)
        records.push_back(fnd::Value(text));
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    defaults.setArray(std::move(records), RecordsKey);
    // Flushes at once, so the history survives even if the app ends right after.
    defaults.synchronize();
}

void QVSearchHistoryController::recordSearchText(const std::string& text)
{
    // std::erase drops every equal entry before the append; for example ["a","b","c"] recording
    // "a" becomes ["b","c","a"].
    std::erase(m_searchRecords, text);
    m_searchRecords.push_back(text);
}

void QVSearchHistoryController::onCancelAction(const std::optional<std::string>& text)
{
    // The completion captures its own copies of the handler and text, so it does not touch this
    // controller once it has been dismissed.
    auto handler = m_searchHandler;
    dismissViewController(false, [handler, text] {
        if (text && handler)
            handler(*text);
    });
}

void QVSearchHistoryController::onCleanHistoryAction()
{
    // With an empty history no alert is shown.
    if (m_tmpRecords.empty())
        return;
    // The alert action holds the screen only weakly; if the screen is gone when "确定" is tapped,
    // nothing happens.
    std::weak_ptr<QVSearchHistoryController> weak = std::static_pointer_cast<QVSearchHistoryController>(sharedController());
    auto alert = AlertViewManager::alertManagerWithTitle(std::string(CleanAlertTitle), std::nullopt, AlertViewManager::StyleAlert);
    alert->addAction(AlertAction::actionWithTitle(std::string("取消"), ui::AlertActionStyle::Cancel));
    alert->addAction(AlertAction::actionWithTitle(std::string("确定"), ui::AlertActionStyle::Default, [weak](const std::shared_ptr<AlertAction>&) {
        auto self = weak.lock();
        if (!self)
            return;
        // The stored list is emptied and saved before the shown list is cleared and the table
        // reloaded.
        self->m_searchRecords.clear();
        self->saveSearchRecords();
        self->m_tmpRecords.clear();
        if (auto table = self->historyTableView())
            table->reloadData();
    }));
    alert->showInController(sharedController());
}

bool QVSearchHistoryController::shouldReturn(ui::TextField& field)
{
    auto text = trimmingSearchText(field.text());
    // A blank text records nothing and does not close the screen; the field still resigns.
    if (!text.empty()) {
        recordSearchText(text);
        saveSearchRecords();
        onCancelAction(text);
    }
    field.resignFirstResponder();
    return true;
}

std::ptrdiff_t QVSearchHistoryController::numberOfRowsInSection(ui::TableView&, std::ptrdiff_t)
{
    return std::ptrdiff_t(m_tmpRecords.size());
}

std::shared_ptr<ui::TableViewCell> QVSearchHistoryController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    auto cell = table.dequeueReusableCellWithIdentifier(QVHistorySearchCell::ReuseIdentifier, indexPath);
    // A row outside the list gets the dequeued cell back without a text.
    if (cell && indexPath.row >= 0 && std::size_t(indexPath.row) < m_tmpRecords.size())
        cell->textLabel()->setText(m_tmpRecords[std::size_t(indexPath.row)]);
    return cell;
}

std::optional<std::string> QVSearchHistoryController::titleForHeaderInSection(ui::TableView&, std::ptrdiff_t)
{
    return std::string(HeaderTitle);
}

void QVSearchHistoryController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    // The row is deselected even when its index is out of range.
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= m_tmpRecords.size())
        return;
    auto text = m_tmpRecords[std::size_t(indexPath.row)];
    recordSearchText(text);
    saveSearchRecords();
    onCancelAction(text);
}

void QVSearchHistoryController::scrollViewWillBeginDragging(ui::ScrollView&)
{
    // Starting to drag the list dismisses the keyboard.
    if (auto& root = view())
        root->endEditing(true);
}
