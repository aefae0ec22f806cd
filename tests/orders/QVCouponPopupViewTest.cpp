/*
 * Tests QVCouponPopupView, which is built from a JSON list of coupons. The tests cover the card's
 * size and header text, the four label texts of each row, capping and scrolling with many rows,
 * blank labels for malformed elements, and which taps dismiss the card once it is shown through
 * kit::Popup. The fixture gives each test a virtual clock and a fresh 375×667 key window. It tears
 * down shown popups, keyboard state and the application afterwards so that no test leaks into the
 * next. The helpers read every row after scrolling to it, and show a popup by advancing the clock
 * past its show animation.
 */
#include "orders/QVCouponPopupTableCell.h"
#include "orders/QVCouponPopupView.h"
#include "platform/kit/Popup.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using fnd::Value;

namespace {

// A parse failure is reported as a test failure naming the text, and yields a default Value, so
// the test goes on with an empty input instead of dereferencing an empty optional.
Value coupons(const std::string& text)
{
    auto v = Value::parseJson(text);
    EXPECT_TRUE(v) << text;
    return v ? *v : Value();
}

// The first coupon ends at midnight of 2016-06-01 and the second at 23:59:59 of 2016-05-31, yet
// both rows are expected to show the last day as 2016.05.31.
const char* const TwoCoupons = R"([
    {"couponId":1,"couponName":"新店开业礼","full":100,"minus":10,"startTime":"2016-05-01 00:00:00","endTime":"2016-06-01 00:00:00"},
    {"couponId":2,"couponName":"满200减12.5","full":200,"minus":12.5,"startTime":"2016-05-01 08:30:00","endTime":"2016-05-31 23:59:59"}])";

class QVCouponPopupViewTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        // The clock comes first and the application is reset before the window is created, so the
        // new window becomes key on a fresh application.
        VirtualClockFixture::SetUp();
        ui::Application::sharedApplication()->resetForTesting();
        window = ui::Window::create({ 0, 0, 375, 667 });
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Popups are dismissed before the window is released, and the keyboard is reset because
        // one test gives a text field first responder.
        kit::Popup::dismissAllPopups(false);
        ui::Keyboard::shared().resetForTesting();
        window.reset();
        ui::Application::sharedApplication()->resetForTesting();
        VirtualClockFixture::TearDown();
    }

    // The texts of each row: price, name, threshold, validity.
    std::vector<std::vector<std::string>> rows(QVCouponPopupView& popup)
    {
        std::vector<std::vector<std::string>> texts;
        auto& table = *popup.tableView();
        // Each row is scrolled into view and laid out before its cell is asked for, so that rows
        // past the visible area, such as the later ones of twelve, still give a cell.
        for (std::ptrdiff_t row = 0; row < table.numberOfRowsInSection(0); ++row) {
            table.scrollToRowAtIndexPath({ 0, row }, ui::TableViewScrollPosition::None, false);
            popup.layoutIfNeeded();
            // A missing or wrongly typed cell fails the test and is skipped, so the result then
            // holds fewer rows than the table.
            auto cell = std::dynamic_pointer_cast<QVCouponPopupTableCell>(table.cellForRowAtIndexPath({ 0, row }));
            EXPECT_TRUE(cell);
            if (cell)
                texts.push_back({ cell->priceLab()->text(), cell->titleLab()->text(), cell->descLab()->text(), cell->dateLab()->text() });
        }
        return texts;
    }

    std::shared_ptr<kit::Popup> shown(const std::shared_ptr<QVCouponPopupView>& popup)
    {
        // Advancing 0.05 past ShowDuration lets the show animation finish; exactly one popup must
        // then be shown, and null is returned if there is none.
        popup->showPopup();
        advance(kit::Popup::ShowDuration + 0.05);
        window->layoutIfNeeded();
        auto popups = kit::Popup::shownPopups();
        EXPECT_EQ(popups.size(), 1u);
        return popups.empty() ? nullptr : popups[0];
    }

    std::shared_ptr<ui::Window> window;
};

}

TEST_F(QVCouponPopupViewTest, OneCouponMakesACard205HighWithItsRow)
{
    auto popup = QVCouponPopupView::initWithCouponData(coupons(R"([{"couponName":"新店开业礼","full":100,"minus":10,
        "startTime":"2016-05-01 00:00:00","endTime":"2016-06-01 00:00:00"}])"));
    // The expected height is 102 fixed plus 103 per row: 102 + 103 = 205 for one coupon, matching
    // the 102 + 2 * 103 expected for two.
    EXPECT_EQ(popup->frame(), gfx::Rect(0, 0, 300, 205));
    EXPECT_EQ(popup->couponCount(), 1u);
    EXPECT_EQ(popup->titleLab()->text(), "1张优惠券已存入账户中, 请到“我”查看");
    EXPECT_EQ(popup->titleLab()->fontColorStyle(), 6);
    EXPECT_EQ(popup->titleLab()->fontStyle(), 2);
    EXPECT_EQ(popup->backgroundColor(), C7());
    EXPECT_EQ(popup->layer()->cornerRadius(), 10);
    popup->layoutIfNeeded();
    // The close button sits outside the card, above its top right corner.
    EXPECT_EQ(popup->closeButton()->frame(), gfx::Rect(278, -32, 22, 22));
    // The whole row fits without scrolling.
    EXPECT_GE(popup->tableView()->bounds().height(), 103);
    // A coupon with no couponId still gets a row, and an end at midnight of 06-01 shows as 05.31.
    EXPECT_EQ(rows(*popup), (std::vector<std::vector<std::string>> { { "¥10", "新店开业礼", "满100元可用", "2016.05.01-2016.05.31" } }));

    auto cell = std::dynamic_pointer_cast<QVCouponPopupTableCell>(popup->tableView()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "QVCouponPopupTableCell");
    EXPECT_EQ(cell->priceLab()->fontColorStyle(), 7);
    EXPECT_EQ(cell->priceLab()->font(), fontWithWeight(gfx::Font::systemFontOfSize(24), 2));
    EXPECT_EQ(cell->descLab()->fontColorStyle(), 5);
    // The price label is centred 43 points, and the title starts 96 points, from the left edge of
    // the cell's background image.
    EXPECT_EQ(cell->priceLab()->center().x, cell->bgImageView()->frame().x() + 43);
    EXPECT_EQ(cell->titleLab()->frame().x(), cell->bgImageView()->frame().x() + 96);

    auto container = shown(popup);
    ASSERT_TRUE(container);
    auto image = renderScreenshot(*window, "coupon-popup-one");
    ASSERT_TRUE(image);
    // 187.5 and 333.5 are the centre of the 375×667 window. A 300-wide card centred there spans x
    // 37.5 to 337.5, so x 42.5 is 5 points inside its left edge.
    auto red = pixelAt(image, 187.5 - 145, 333.5);
    EXPECT_NEAR(red.red, C7().red, 0.02) << "the red card in the middle";
}

TEST_F(QVCouponPopupViewTest, RowsTellValueNameThresholdAndTheLastDay)
{
    auto popup = QVCouponPopupView::initWithCouponData(coupons(TwoCoupons));
    EXPECT_EQ(popup->frame().height(), 102 + 2 * 103);
    EXPECT_EQ(popup->titleLab()->text(), "2张优惠券已存入账户中, 请到“我”查看");
    popup->layoutIfNeeded();
    EXPECT_EQ(rows(*popup), (std::vector<std::vector<std::string>> {
                                { "¥10", "新店开业礼", "满100元可用", "2016.05.01-2016.05.31" },
                                { "¥12.5", "满200减12.5", "满200元可用", "2016.05.01-2016.05.31" },
                            }));
}

TEST_F(QVCouponPopupViewTest, ManyCouponsCapTheCardAndScroll)
{
    std::string list = "[";
    for (int i = 0; i < 12; ++i)
        list += std::string(i ? "," : "") + R"({"couponName":"券)" + std::to_string(i) + R"(","full":50,"minus":5,
            "startTime":"2016-05-01 00:00:00","endTime":"2016-05-08 00:00:00"})";
    list += "]";
    auto popup = QVCouponPopupView::initWithCouponData(coupons(list));
    // Twelve rows would need 102 + 12 * 103 = 1338 points, so the card is capped at 567, the
    // window height less 100, and the rest of the rows scroll.
    EXPECT_EQ(popup->frame().height(), 667 - 100);
    EXPECT_EQ(popup->titleLab()->text(), "12张优惠券已存入账户中, 请到“我”查看");
    popup->layoutIfNeeded();
    auto& table = *popup->tableView();
    EXPECT_EQ(table.numberOfRowsInSection(0), 12);
    EXPECT_GT(table.contentSize().height, table.bounds().height()) << "the rows scroll";
    auto texts = rows(*popup);
    ASSERT_EQ(texts.size(), 12u);
    // An end at midnight of 05-08 shows as 05.07.
    EXPECT_EQ(texts[11], (std::vector<std::string> { "¥5", "券11", "满50元可用", "2016.05.01-2016.05.07" }));
    ASSERT_TRUE(shown(popup));
    // rows() left the table scrolled to its last row, so the offset is reset to the top before the
    // screenshot.
    table.setContentOffset({ 0, 0 });
    window->layoutIfNeeded();
    renderScreenshot(*window, "coupon-popup-capped");
}

TEST_F(QVCouponPopupViewTest, ElementsAScriptGetsWrongLeaveTheirLabelsBlank)
{
    // Each element is malformed in its own way: a string instead of an object, a string minus, a
    // null full, a start date without a time, a numeric name, a non-time end, and a missing name.
    auto popup = QVCouponPopupView::initWithCouponData(coupons(R"([
        "junk",
        {"couponName":"券","minus":"10","full":null,"startTime":"2016-05-01","endTime":"2016-05-08 00:00:00"},
        {"couponName":7,"minus":true,"full":{"x":1},"startTime":"2016-05-01 00:00:00","endTime":"soon"},
        {"minus":3.456,"full":0,"startTime":"2016-05-01 00:00:00","endTime":"2016-05-08 12:00:00"}])"));
    EXPECT_EQ(popup->titleLab()->text(), "4张优惠券已存入账户中, 请到“我”查看") << "every element counts";
    popup->layoutIfNeeded();
    // A field that is missing or of the wrong type leaves its label as a single space. A minus of
    // 3.456 shows rounded to 3.46, a full of 0 still shows its threshold, and an end at 12:00
    // keeps its own day, 05.08.
    EXPECT_EQ(rows(*popup), (std::vector<std::vector<std::string>> {
                                { " ", " ", " ", " " },
                                { " ", "券", " ", " " },
                                { " ", " ", " ", " " },
                                { "¥3.46", " ", "满0元可用", "2016.05.01-2016.05.08" },
                            }));
    // Input that is not an array gives no coupons.
    EXPECT_EQ(QVCouponPopupView::initWithCouponData(Value("x"))->couponCount(), 0u);
}

TEST_F(QVCouponPopupViewTest, TheButtonAndTheDimCloseItButTheCardDoesNot)
{
    // Showing the card first ends any editing.
    auto field = ui::TextField::create({ 20, 600, 200, 30 });
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    auto popup = QVCouponPopupView::initWithCouponData(coupons(TwoCoupons));
    auto container = shown(popup);
    EXPECT_FALSE(field->isFirstResponder());
    ASSERT_TRUE(container);
    // The card frame is in window coordinates once shown, so the taps below are placed relative to
    // it.
    auto card = popup->frame();
    // On the card and on its list: it stays.
    window->tap({ card.x() + 20, card.y() + 5 });
    window->tap({ card.midX(), card.y() + card.height() - 40 });
    advance(1);
    EXPECT_TRUE(container->isShowing());
    // On the close button, outside the card.
    window->tap({ card.maxX() - 11, card.y() - 21 });
    EXPECT_TRUE(container->isBeingDismissed());
    advance(kit::Popup::DismissDuration + 0.05);
    EXPECT_TRUE(kit::Popup::shownPopups().empty());

    // On the dim.
    auto again = shown(QVCouponPopupView::initWithCouponData(coupons(TwoCoupons)));
    ASSERT_TRUE(again);
    // Point (10, 10) lies outside the centred card, on the dim behind it.
    window->tap({ 10, 10 });
    advance(kit::Popup::DismissDuration + 0.05);
    EXPECT_TRUE(kit::Popup::shownPopups().empty());
}
