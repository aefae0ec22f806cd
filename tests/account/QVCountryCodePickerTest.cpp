/*
 * Tests the country code picker, which builds its table from a `countryCode.plist` read from the
 * folder named by the `CRATEMILL_RESOURCES` environment variable. SetUp points that variable at a
 * fresh folder under the data folder, so each test writes the list it needs, and TearDown restores
 * the variable. The tests check the section order and how entries are split into name and code.
 * They also check that missing or broken files give an empty table that can still be closed, how a
 * pick changes the register screen and the SMS request it sends, and the list that ships when the
 * variable is unset.
 */
#include "account/QVCountryCodePickerController.h"
#include "account/QVRegisterMobileController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "tests/account/RegisterScreensFixture.h"

#include <filesystem>
#include <fstream>

using Reply = LoopbackServer::Reply;
using fnd::Value;

namespace {

// Each entry is a name followed by a code starting at the first `+`. The second B entry has no `+`
// at all, and the second common entry has two, to show how both cases are read.
const char* const Fixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>B</key>
    <array><string>巴西+55</string><string>没有区号</string></array>
    <key>A</key>
    <array><string>澳大利亚+61</string></array>
    <!-- the common section sorts last and shows first -->
    <key>常用</key>
    <array><string>中国大陆+86</string><string>测试地区+12+34</string></array>
</dict>
</plist>
)";

class QVCountryCodePickerTest : public RegisterScreensFixture {
protected:
    void SetUp() override
    {
        RegisterScreensFixture::SetUp();
        folder = std::filesystem::path(dataFolder->path()) / "resources";
        std::filesystem::create_directories(folder);
        // While this object lives, the variable points at the test folder; resetting it restores
        // the variable, which is how the last test reaches the shipped list.
        resources = std::make_unique<fnd::testing::ScopedEnvironment>("CRATEMILL_RESOURCES", folder.string());
    }
    void TearDown() override
    {
        resources.reset();
        RegisterScreensFixture::TearDown();
    }

    void writeList(const std::string& text)
    {
        // Each call overwrites the file. The temporary stream is destroyed at the end of the
        // statement, so the text is flushed before the picker reads it.
        std::ofstream(folder / "countryCode.plist") << text;
    }

    // A picker presented over a plain root.
    std::shared_ptr<QVCountryCodePickerController> presentPicker()
    {
        // A new root for each picker, so nothing presented by an earlier call is still in the way.
        auto root = ui::ViewController::create();
        window->setRootViewController(root);
        auto picker = QVCountryCodePickerController::create();
        EXPECT_TRUE(root->presentViewController(picker, false));
        dispatch::RunLoop::main().runUntilIdle();
        return picker;
    }

    // Asks the controller's data source directly for each row's cell and joins the main text and
    // detail text with `|`, so rows compare as plain strings.
    static std::vector<std::string> rowsOf(const std::shared_ptr<QVCountryCodePickerController>& picker, std::ptrdiff_t section)
    {
        std::vector<std::string> rows;
        auto& table = *picker->tableView();
        for (std::ptrdiff_t row = 0; row < table.numberOfRowsInSection(section); ++row) {
            auto cell = picker->cellForRowAtIndexPath(table, ui::IndexPath::forRow(row, section));
            rows.push_back(cell->textLabel()->text() + "|" + cell->detailTextLabel()->text());
        }
        return rows;
    }

    std::filesystem::path folder;
    std::unique_ptr<fnd::testing::ScopedEnvironment> resources;
};

}

TEST_F(QVCountryCodePickerTest, SectionsStartWithTheSearchSymbolAndTheLastSortingKey)
{
    writeList(Fixture);
    auto picker = presentPicker();
    auto& table = *picker->tableView();
    // The search symbol always comes first. The common key comes next even though it sorts after
    // the Latin letters, and A and B follow in order.
    std::vector<std::string> expected { ui::TableView::IndexSearch, "常用", "A", "B" };
    EXPECT_EQ(picker->tableSections(), expected);
    EXPECT_EQ(table.sectionIndexTitles(), expected);
    ASSERT_EQ(table.numberOfSections(), 4);
    EXPECT_EQ(table.numberOfRowsInSection(0), 0) << "the search section has no rows";
    EXPECT_EQ(picker->titleForHeaderInSection(table, 0), std::nullopt);
    EXPECT_EQ(picker->titleForHeaderInSection(table, 1), "常用");
    // The detail text keeps one leading `+` and drops the `+` between the two code parts, so
    // "+12+34" shows as "+1234".
    EXPECT_EQ(rowsOf(picker, 1), (std::vector<std::string> { "中国大陆|+86", "测试地区|+1234" })) << "every + goes from the code";
    EXPECT_EQ(rowsOf(picker, 3), (std::vector<std::string> { "巴西|+55" })) << "an entry without + is left out";
    // This cell comes from the table itself, so it shows the reuse identifier and style the
    // controller registers.
    auto cell = table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 2));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "PickerTableCellIdentifier");
    EXPECT_EQ(cell->style(), ui::TableViewCellStyle::Value1);

    ASSERT_TRUE(picker->navigationBar());
    EXPECT_EQ(picker->navigationBar()->topItem()->title(), "选择国家地区");
    // The bar is 64 points tall and the table starts just below it.
    EXPECT_EQ(picker->navigationBar()->frame().height(), 64);
    EXPECT_EQ(table.frame().minY(), 64);
}

TEST_F(QVCountryCodePickerTest, ASingleKeyStaysTheOnlySection)
{
    writeList(R"(<plist version="1.0"><dict><key>Z</key><array><string>赞比亚+260</string></array></dict></plist>)");
    auto picker = presentPicker();
    EXPECT_EQ(picker->tableSections(), (std::vector<std::string> { ui::TableView::IndexSearch, "Z" }));
}

TEST_F(QVCountryCodePickerTest, AMissingDamagedOrEmptyListShowsAnEmptyTableThatTheCrossCloses)
{
    // Five inputs: an empty file, XML with an unclosed string, an empty dictionary, an array at
    // the top level, and no file at all. Each must give an empty table.
    for (auto text : { "", "<plist version=\"1.0\"><dict><key>A</key><array><string>x+1</array></dict></plist>",
             "<plist version=\"1.0\"><dict/></plist>", "<plist version=\"1.0\"><array><string>中国+86</string></array></plist>", "missing" }) {
        SCOPED_TRACE(text);
        // The file is removed first, so the "missing" case really has no file.
        std::filesystem::remove(folder / "countryCode.plist");
        if (std::string(text) != "missing")
            writeList(text);
        auto picker = presentPicker();
        EXPECT_TRUE(picker->tableSections().empty());
        EXPECT_EQ(picker->tableView()->numberOfSections(), 0);
        // The bar's left item closes the picker even when the table is empty.
        picker->navigationBar()->topItem()->leftBarButtonItem()->tap();
        settle();
        EXPECT_FALSE(picker->presentingViewController()) << "the cross closes it";
    }
}

TEST_F(QVCountryCodePickerTest, APickChangesTheLabelAndTheCodeRequestAndACancelChangesNothing)
{
    writeList(Fixture);
    // The SMS route replies with code 200, so tapping Next can leave the mobile screen.
    server->route("POST", "/api/register/sms", Reply::json(R"({"data":{"code":200}})"));
    auto login = showLogin();
    ASSERT_TRUE(login);
    tap(login->registerBtn());
    settle();
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(login->presentedViewController());
    ASSERT_TRUE(navigation);
    auto mobile = std::dynamic_pointer_cast<QVRegisterMobileController>(navigation->topViewController());
    ASSERT_TRUE(mobile);

    mobile->onCountryViewTapped();
    settle();
    auto picker = std::dynamic_pointer_cast<QVCountryCodePickerController>(mobile->presentedViewController());
    ASSERT_TRUE(picker);
    // Closing with the cross keeps the default country, shown with its code first.
    picker->navigationBar()->topItem()->leftBarButtonItem()->tap();
    settle();
    EXPECT_FALSE(mobile->presentedViewController());
    EXPECT_EQ(mobile->countryDescLab()->text(), "+86 中国大陆");

    mobile->onCountryViewTapped();
    settle();
    picker = std::dynamic_pointer_cast<QVCountryCodePickerController>(mobile->presentedViewController());
    ASSERT_TRUE(picker);
    // Row 1 of section 1 is the two-part code. The label shows "+1234", while the view model keeps
    // the code without its `+`.
    picker->tableView()->tap(ui::IndexPath::forRow(1, 1));
    settle();
    EXPECT_FALSE(mobile->presentedViewController()) << "a pick closes the picker";
    EXPECT_EQ(mobile->countryDescLab()->text(), "+1234 测试地区");
    EXPECT_EQ(mobile->viewModel()->areaCode(), "1234");

    type(mobile->mobileTF(), "5550100");
    tap(mobile->nextBtn());
    // Waits up to 60 for exactly one SMS request and checks that it carries the picked code.
    ASSERT_TRUE(runUntil([&] { return server->requestsTo("/api/register/sms").size() == 1; }, 60));
    auto sent = fnd::Value::parseJson(server->requestsTo("/api/register/sms")[0].body).value_or(Value());
    EXPECT_EQ(sent["areaCode"], Value("1234"));
    // Waits until the navigation has moved past the mobile screen, so the test does not end in the
    // middle of the push.
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() != mobile; }, 60));
    settle();
}

TEST_F(QVCountryCodePickerTest, TheShippedListReadsAndRenders)
{
    // With the variable restored, the picker reads the list that ships with the app.
    resources.reset();
    auto picker = presentPicker();
    auto& sections = picker->tableSections();
    ASSERT_GT(sections.size(), 20u);
    EXPECT_EQ(sections[1], "常用");
    EXPECT_EQ(sections[2], "A");
    std::size_t entries = 0;
    auto& table = *picker->tableView();
    for (std::ptrdiff_t s = 1; s < table.numberOfSections(); ++s) {
        // The rows in each section must equal the entries under its key, so every shipped entry
        // must have a code.
        auto listed = picker->tableDatas()[sections[s]].count();
        EXPECT_EQ(static_cast<std::size_t>(table.numberOfRowsInSection(s)), listed) << sections[s] << ": every entry has a code";
        entries += listed;
    }
    EXPECT_GT(entries, 200u);
    EXPECT_EQ(rowsOf(picker, 1).front(), "中国大陆|+86");
    auto image = shoot("country-picker");
    // The index at the right edge: some blue in the strip.
    bool sawIndex = false;
    // Scans a column 9 points from the right edge, every 2 points below the bar, for a strongly
    // blue, weakly red pixel where the section index is drawn.
    for (double y = 64; y < 667; y += 2) {
        auto c = pixelAt(image, 375 - 9, y);
        if (c.blue > 0.8 && c.red < 0.4)
            sawIndex = true;
    }
    EXPECT_TRUE(sawIndex);
}
