/*
 * Checks that a search bar passes editing, search and cancel events from its embedded field and
 * cancel button on to a delegate, while text set from code stays silent. The Listener records each
 * callback as a string and can refuse editing through allowEditing. The fixture hosts the bar in a
 * window so it can become first responder.
 */
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

struct Listener : SearchBarDelegate {
    std::vector<std::string> calls;
    bool allowEditing { true };

    bool searchBarShouldBeginEditing(SearchBar&) override
    {
        calls.push_back("shouldBegin");
        return allowEditing;
    }
    void textDidChange(SearchBar&, const std::string& text) override { calls.push_back("changed " + text); }
    void searchBarSearchButtonClicked(SearchBar& bar) override { calls.push_back("search " + bar.text()); }
    void searchBarCancelButtonClicked(SearchBar&) override { calls.push_back("cancel"); }
};

class SearchBarTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        window = Window::create();
        bar = SearchBar::create({ 0, 0, 300, 10 });
        bar->setDelegate(listener);
        window->addSubview(bar);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<SearchBar> bar;
    // The listener is created in its declaration, so it already exists when SetUp hands it to the
    // bar.
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

}

TEST_F(SearchBarTest, TypingSearchingAndCancellingReachTheDelegate)
{
    bar->setPlaceholder(std::string("搜索商品"));
    // The placeholder set on the bar is passed through unchanged to its search field.
    EXPECT_EQ(bar->searchField()->placeholder(), "搜索商品");
    bar->setText("from code");
    EXPECT_TRUE(listener->calls.empty());

    // Clearing the text first makes typing start from empty, and this setText is not reported
    // either.
    bar->setText("");
    // becomeFirstResponder asks the delegate first, which is why shouldBegin comes before any text
    // change.
    ASSERT_TRUE(bar->becomeFirstResponder());
    bar->searchField()->insertText("a");
    bar->searchField()->insertText("b");
    // textDidChange carries the whole text after each edit, so the delete reports what remains, a,
    // and not the removed character.
    bar->searchField()->deleteBackward();
    bar->searchField()->pressReturn();
    EXPECT_EQ(listener->calls, (std::vector<std::string> { "shouldBegin", "changed a", "changed ab", "changed a", "search a" }));

    listener->calls.clear();
    EXPECT_TRUE(bar->cancelButton()->isHidden());
    bar->setShowsCancelButton(true, false);
    EXPECT_FALSE(bar->cancelButton()->isHidden());
    // Showing the cancel button narrows the field so that it ends to the left of the button.
    EXPECT_LT(bar->searchField()->frame().maxX(), bar->cancelButton()->frame().minX());
    bar->cancelButton()->tap();
    EXPECT_EQ(listener->calls, (std::vector<std::string> { "cancel" }));
}

TEST_F(SearchBarTest, DelegateMayRefuseEditingAndTheBarFitsANavigationTitle)
{
    listener->allowEditing = false;
    // When the delegate refuses, becoming first responder fails and the bar stays without focus.
    EXPECT_FALSE(bar->becomeFirstResponder());
    EXPECT_FALSE(bar->isFirstResponder());

    bar->setSearchBarStyle(SearchBarStyle::Minimal);
    EXPECT_EQ(bar->backgroundColor(), gfx::Color::clear());
    bar->sizeToFit();
    // sizeToFit keeps the 300 point width and sets the height to 44.
    EXPECT_EQ(bar->frame().size, (gfx::Size { 300, 44 }));
    auto item = NavigationItem::create();
    item->setTitleView(bar);
    EXPECT_EQ(item->titleView(), bar);
}
