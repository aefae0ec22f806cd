/*
 * Covers the search history screen and the trimming of search text it relies on. Records are
 * stored in user defaults under RecordsKey, oldest first, and shown newest first; a chosen or
 * submitted text moves to the end of the stored list, is written at once, and is handed to the
 * search handler only after the screen has closed. The fixture presents the screen from the
 * PromoteSales storyboard over a plain root, and storedOnDisk reloads the defaults so that checks
 * see what reached the file. Other tests cover stored values that are not lists of texts, the
 * return key, cancel and drag, the clear-history question, and a screenshot.
 */
#include "catalogue/CatalogueScenes.h"
#include "catalogue/QVSearchHistoryController.h"
#include "catalogue/QVSearchTextTrimming.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/UIViewController+Utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fnd::Value;

namespace {

using Texts = std::vector<std::string>;

// The history screen presented over a plain root screen in a window, as the home page presents it.
class QVSearchHistoryTest : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        registerCatalogueScenes();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->layoutIfNeeded();
    }

    void TearDown() override
    {
        history.reset();
        ui::Keyboard::shared().resetForTesting();
        window->setRootViewController(nullptr);
        window.reset();
        root.reset();
        for (auto name : { "PromoteSales", "Search", "Category", "Product" })
            ui::Storyboard::removeStoryboard(name);
        ui::Application::sharedApplication()->resetForTesting();
        CatalogueFixture::TearDown();
    }

    // Takes any value, so tests can store records that are not lists of texts.
    static void store(const Value& value) { fnd::UserDefaults::standardUserDefaults().setObject(value, QVSearchHistoryController::RecordsKey); }
    static void store(const Texts& texts)
    {
        Value::Array array;
        for (auto& t : texts)
            array.push_back(Value(t));
        store(Value(array));
    }
    // What is on disk now: the defaults read afresh from their file.
    static Value storedOnDisk()
    {
        fnd::UserDefaults::resetForTesting();
        return fnd::UserDefaults::standardUserDefaults().objectForKey(QVSearchHistoryController::RecordsKey);
    }
    static Value array(const Texts& texts)
    {
        Value::Array array;
        for (auto& t : texts)
            array.push_back(Value(t));
        return Value(array);
    }

    void open()
    {
        // Only the texts are cleared on each open; handledAfterClosing keeps growing across opens.
        handled.clear();
        auto controller = ui::Storyboard::storyboardWithName("PromoteSales")->instantiateViewControllerWithIdentifier("QVSearchHistoryController");
        history = std::dynamic_pointer_cast<QVSearchHistoryController>(controller);
        ASSERT_TRUE(history);
        history->setSearchHandler([this](const std::string& text) {
            // The screen has closed before the text arrives.
            handledAfterClosing.push_back(root->presentedViewController() == nullptr);
            handled.push_back(text);
        });
        ASSERT_TRUE(root->presentViewController(history, true));
        // Presentation is animated, so the clock is moved through the transition before layout.
        advance(ui::ViewController::TransitionDuration);
        window->layoutIfNeeded();
    }

    Texts shownRows()
    {
        Texts rows;
        auto table = history->historyTableView();
        for (std::ptrdiff_t r = 0; r < table->numberOfRowsInSection(0); ++r) {
            auto cell = table->cellForRowAtIndexPath({ 0, r });
            // A row with no cell from the table is listed as "<no cell>" instead of being skipped,
            // so the row count still shows.
            rows.push_back(cell ? cell->textLabel()->text() : "<no cell>");
        }
        return rows;
    }

    bool closed() const { return root->presentedViewController() == nullptr; }

    void submit(const std::string& text)
    {
        auto field = history->searchTF();
        // The field is emptied first, so each submit holds only its own text before return is
        // pressed.
        field->setText("");
        field->insertText(text);
        field->pressReturn();
        advance(ui::ViewController::TransitionDuration);
    }

    // An alert counts only when it is the top screen.
    std::shared_ptr<ui::AlertController> shownAlert() const { return std::dynamic_pointer_cast<ui::AlertController>(topViewController()); }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<QVSearchHistoryController> history;
    Texts handled;
    std::vector<bool> handledAfterClosing;
};

}

TEST(QVSearchTextTrimmingTest, OnlyHorizontalSpaceGoesAtBothEnds)
{
    struct Case {
        const char* input;
        const char* expected;
    };
    // Spaces and tabs of any kind are cut from both ends only; inner spaces and line breaks stay,
    // and empty or all-space input gives an empty text.
    const Case cases[] = {
        { "  奶粉 ", "奶粉" },
        { "\t\u3000奶粉\u3000\t", "奶粉" },            // tabs and ideographic spaces
        { "\u00A0\u2003可乐\u202F\u205F", "可乐" },    // other space separators
        { "红 茶", "红 茶" },                          // inner space stays
        { "\u3000 \t", "" },
        { "\n奶粉\n", "\n奶粉\n" },                    // line breaks are not horizontal space
        { "6901234567892", "6901234567892" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimmingSearchText(c.input), c.expected) << "input: \"" << c.input << "\"";
}

TEST_F(QVSearchHistoryTest, NewestFirstAndAChosenOrSubmittedTextMovesToTheTop)
{
    // Stored oldest first, so the screen lists C, B, A.
    store(Texts { "A", "B", "C" });
    open();
    EXPECT_TRUE(history->searchTF()->isFirstResponder()) << "the field takes the keyboard at once";
    EXPECT_EQ(history->historyTableView()->dataSource()->titleForHeaderInSection(*history->historyTableView(), 0), "历史搜索");
    EXPECT_EQ(shownRows(), (Texts { "C", "B", "A" }));

    // Choosing the oldest entry moves it to the end of the stored list and closes the screen
    // before the handler gets the text.
    history->historyTableView()->tap({ 0, 2 });
    advance(ui::ViewController::TransitionDuration);
    EXPECT_TRUE(closed());
    EXPECT_EQ(handled, (Texts { "A" }));
    EXPECT_EQ(handledAfterClosing, (std::vector<bool> { true }));
    EXPECT_EQ(storedOnDisk(), array({ "B", "C", "A" })) << "written at once";

    open();
    EXPECT_EQ(shownRows(), (Texts { "A", "C", "B" }));
    // The leading spaces and the trailing ideographic space are cut before B is handed on and
    // moved to the end of the stored list.
    submit("  B\u3000");
    EXPECT_TRUE(closed());
    EXPECT_EQ(handled, (Texts { "B" })) << "the trimmed text";
    EXPECT_EQ(storedOnDisk(), array({ "C", "A", "B" }));

    // A new text is added; there is no limit on the number of entries.
    for (int i = 0; i < 30; ++i) {
        open();
        submit("词" + std::to_string(i));
    }
    open();
    auto& rows = history->tmpRecords();
    // Three earlier texts plus 30 new ones make 33 entries; tmpRecords is newest first, so its
    // last entry is the oldest, C.
    ASSERT_EQ(rows.size(), 33u);
    EXPECT_EQ(shownRows().front(), "词29");
    EXPECT_EQ(rows.back(), "C");
}

TEST_F(QVSearchHistoryTest, AStoredValueThatIsNoListOfTextsGivesAnEmptyHistory)
{
    struct Case {
        const char* name;
        Value stored;
    };
    // A list with even one entry that is not a text counts as no history at all, not as a list
    // filtered down to its texts.
    const Case cases[] = {
        { "nothing stored", Value() },
        { "an empty list", Value(Value::Array {}) },
        { "a text", Value("A") },
        { "a number", Value(7) },
        { "a dictionary", Value::dictionary({ { "A", 1 } }) },
        { "a list with a number in it", Value(Value::Array { Value("A"), Value(3) }) },
        { "a list with a list in it", Value(Value::Array { Value(Value::Array { Value("A") }), Value("B") }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.stored);
        open();
        EXPECT_TRUE(history->searchRecords().empty());
        EXPECT_TRUE(shownRows().empty());
        EXPECT_EQ(history->historyTableView()->dataSource()->titleForHeaderInSection(*history->historyTableView(), 0), "历史搜索");
        // The first submit starts a clean list of texts.
        submit("可乐");
        // The first submit writes a fresh list holding only that text in place of whatever was
        // stored.
        EXPECT_EQ(storedOnDisk(), array({ "可乐" }));
        // Clears the records so the next case starts from its own stored value.
        store(Value());
    }
}

TEST_F(QVSearchHistoryTest, ReturnKeyCancelButtonAndDrag)
{
    store(Texts { "A" });
    open();

    // Only spaces: nothing is recorded, the screen stays, the keyboard closes.
    submit(" \u3000\t ");
    EXPECT_FALSE(closed());
    EXPECT_TRUE(handled.empty());
    EXPECT_FALSE(history->searchTF()->isFirstResponder());
    EXPECT_EQ(storedOnDisk(), array({ "A" }));

    // A drag of the list closes the keyboard.
    history->searchTF()->becomeFirstResponder();
    ASSERT_TRUE(history->searchTF()->isFirstResponder());
    // An upward drag of 40 points closes the keyboard but not the screen.
    history->historyTableView()->dragBy(0, -40);
    advance(1);
    EXPECT_FALSE(history->searchTF()->isFirstResponder());
    EXPECT_FALSE(closed());

    // Cancel closes without handing anything on, even with text in the field.
    history->searchTF()->insertText("奶粉");
    history->cancelBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    advance(ui::ViewController::TransitionDuration);
    EXPECT_TRUE(closed());
    EXPECT_TRUE(handled.empty());
    EXPECT_EQ(storedOnDisk(), array({ "A" }));
}

TEST_F(QVSearchHistoryTest, CleaningAsksFirstAndOnlyWithAHistory)
{
    open();
    // With no history, no question is asked; the screen is dismissed so the next open can present
    // again.
    history->onCleanHistoryAction();
    advance(ui::ViewController::TransitionDuration);
    EXPECT_FALSE(shownAlert()) << "no history, no question";
    history->dismissViewController(false);

    store(Texts { "A", "B" });
    open();
    history->onCleanHistoryAction();
    advance(ui::ViewController::TransitionDuration);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "确定清空历史搜索吗?");
    EXPECT_TRUE(alert->message().empty());
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "取消");
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Cancel);
    EXPECT_EQ(alert->actions()[1]->title(), "确定");
    EXPECT_EQ(alert->actions()[1]->style(), ui::AlertActionStyle::Default);
    // Cancel keeps both the rows and the stored list as they were.
    ASSERT_TRUE(alert->tapAction(0));
    advance(ui::ViewController::TransitionDuration);
    EXPECT_EQ(shownRows(), (Texts { "B", "A" })) << "cancelling keeps the history";
    EXPECT_EQ(storedOnDisk(), array({ "A", "B" }));

    history->onCleanHistoryAction();
    advance(ui::ViewController::TransitionDuration);
    alert = shownAlert();
    ASSERT_TRUE(alert);
    ASSERT_TRUE(alert->tapAction(1));
    advance(ui::ViewController::TransitionDuration);
    EXPECT_TRUE(shownRows().empty());
    EXPECT_TRUE(history->tmpRecords().empty());
    // Clearing stores an empty list rather than removing the key, and the screen stays open.
    EXPECT_EQ(storedOnDisk(), Value(Value::Array {}));
    EXPECT_FALSE(closed()) << "the screen stays open";
}

TEST_F(QVSearchHistoryTest, Screenshot)
{
    store(Texts { "可口可乐 330ml", "6901234567892", "康师傅红烧牛肉面", "奶粉" });
    open();
    history->searchTF()->insertText("矿泉");
    window->layoutIfNeeded();
    auto image = renderScreenshot(*window, "search-history");
    ASSERT_TRUE(image);
    EXPECT_EQ(shownRows(), (Texts { "奶粉", "康师傅红烧牛肉面", "6901234567892", "可口可乐 330ml" }));
    // The field's grey stands out from the white bar, and the first row starts under the bar.
    auto field = history->searchTF()->convertRectToView(history->searchTF()->bounds(), nullptr);
    // This point lies 40 points in from the field's right edge, inside the field; the next one
    // lies 30 points right of the field and 5 above it, on the bar.
    auto grey = pixelAt(image, field.x() + field.width() - 40, field.y() + 4);
    auto white = pixelAt(image, field.x() + field.width() + 30, field.y() - 5);
    EXPECT_LT(grey.red, 0.99);
    EXPECT_GT(white.red, 0.99);
    auto firstRow = history->historyTableView()->rectForRowAtIndexPath({ 0, 0 });
    // In window coordinates the first row starts at 64 points or lower.
    EXPECT_GE(history->historyTableView()->convertRectToView(firstRow, nullptr).y(), 64.0);
}
