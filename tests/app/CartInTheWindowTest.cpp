#include "cart/QVShopCarAgentHeader.h"
#include "cart/QVShopCarController.h"
#include "platform/ui/TableView.h"
#include "tests/app/AppWindowFixture.h"

#include <gtest/gtest.h>

namespace {

// The cart in its SDL window against the demo store program (goods of 东方食品批发 and of
// 华南饮料配送), reached as a person reaches it.
class CartInTheWindowTest : public AppWindowFixture {
protected:
    void SetUp() override
    {
        AppWindowFixture::SetUp();
        useTheDemoStore({ "--approve-after", "3600" });
    }

    std::shared_ptr<QVShopCarAgentHeader> supplierHeader(ui::TableView& table, const std::string& name)
    {
        for (std::ptrdiff_t s = 0; s < table.numberOfSections(); ++s) {
            auto header = std::dynamic_pointer_cast<QVShopCarAgentHeader>(table.headerViewForSection(s));
            if (header && header->agentNameLabel()->text() == name)
                return header;
        }
        return nullptr;
    }
};

}

// Scrolled to its bottom, the cart loses its first supplier in its edit mode: the list that is
// left starts under the navigation bar, with nothing of it above the top and no empty area below
// it.
TEST_F(CartInTheWindowTest, DeletingASupplierFromTheScrolledListLeavesTheRestInView)
{
    launchSignedIn(true, "demo1234");
    ASSERT_FALSE(HasFatalFailure());
    tapTab(2);
    auto cart = std::dynamic_pointer_cast<QVShopCarController>(shown());
    ASSERT_TRUE(cart);
    auto table = cart->shopCarTableView();
    ASSERT_TRUE(table);
    ASSERT_TRUE(runUntil([&] { settle(); return table->numberOfSections() == 2; }, 60)) << demoStore->log();

    // To the bottom, with drags.
    for (int i = 0; i < 6 && table->contentOffset().y < table->maximumContentOffset().y - 0.5; ++i) {
        auto rect = inWindow(*table);
        drag({ rect.midX(), rect.maxY() - 20 }, { rect.midX(), rect.minY() + 20 });
        settle();
    }
    ASSERT_NEAR(table->contentOffset().y, table->maximumContentOffset().y, 0.5) << "the cart is scrolled to its bottom";
    ASSERT_GT(table->contentOffset().y, -table->contentInset().top + 100) << "the cart is longer than the screen";
    shot("cart-scrolled-to-the-bottom");

    // Every line of 华南饮料配送 (the first supplier, above the screen) chosen for deletion: all,
    // then not those of 东方食品批发, whose header shows at the bottom.
    tapText(QVShopCarController::EditTitle);
    ASSERT_TRUE(cart->isEditState());
    if (!cart->selectedAllToDelBtn()->isSelected())
        tap(cart->selectedAllToDelBtn());
    auto shown = supplierHeader(*table, "东方食品批发");
    ASSERT_TRUE(shown) << "the second supplier shows at the bottom";
    tap(shown->selectedBtn());
    ASSERT_FALSE(shown->selectedBtn()->isSelected());
    shot("cart-deleting-the-first-supplier");
    tap(cart->delBtn());
    tapText("确定");
    settle();
    tapText(QVShopCarController::DoneTitle);
    settle();
    shot("cart-after-deleting-a-supplier");

    ASSERT_EQ(table->numberOfSections(), 1);
    auto east = supplierHeader(*table, "东方食品批发");
    ASSERT_TRUE(east) << "the supplier that is left is in view";
    const auto tableRect = inWindow(*table);
    const double offset = table->contentOffset().y;
    EXPECT_GE(offset, table->minimumContentOffset().y - 0.5);
    EXPECT_LE(offset, table->maximumContentOffset().y + 0.5) << "the offset lies inside the shorter list";
    // What is left is shorter than the screen: it rests at its top, right under the bar, and
    // nothing shows below its end but the table's own background.
    ASSERT_LT(table->contentSize().height, tableRect.height() - table->contentInset().top - table->contentInset().bottom);
    EXPECT_NEAR(offset, -table->contentInset().top, 0.5);
    EXPECT_NEAR(inWindow(*east).minY(), topCover(), 0.5) << "the supplier's header sits under the bar";
    expectUncovered(east->agentNameLabel(), "the supplier's name");
    expectUncovered(east->selectedBtn(), "the supplier's check box");
    auto first = table->cellForRowAtIndexPath({ 0, 0 });
    ASSERT_TRUE(first);
    expectUncovered(first, "the first row");
    expectNothingUnderTheBars("cart after deleting a supplier");
}
