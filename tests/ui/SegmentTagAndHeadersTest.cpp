#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"
#include "tests/ui/Screenshot.h"
#include "ui/QVDefaultCell.h"
#include "ui/QVNormalTableHezderFooterView.h"
#include "ui/QVSegmentTag.h"
#include "ui/QVTableviewSeparateView.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using SegmentTagTest = VirtualClockFixture;

namespace {

std::shared_ptr<QVSegmentTag> threeTags()
{
    auto tags = QVSegmentTag::create({ 0, 0, 320, 44 });
    tags->makeTags({ "全部", "待付款", "待收货" }, 15, 10);
    tags->layoutIfNeeded();
    return tags;
}

std::vector<bool> selection(const QVSegmentTag& tags)
{
    std::vector<bool> selected;
    for (auto& button : tags.btns())
        selected.push_back(button->isSelected());
    return selected;
}

}

TEST_F(SegmentTagTest, ButtonsShareTheWidthBetweenTheMarginsAndTheFirstIsSelected)
{
    auto tags = threeTags();
    ASSERT_EQ(tags->btns().size(), 3u);
    const double lefts[] = { 15, 115, 215 };
    for (std::size_t i = 0; i < 3; ++i) {
        auto& button = tags->btns()[i];
        EXPECT_EQ(button->frame(), gfx::Rect(lefts[i], 0, 90, 44)) << i;
        EXPECT_EQ(button->tag(), int(i));
        EXPECT_EQ(button->titleLabel()->font(), F4());
        EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), C6());
        EXPECT_EQ(button->titleColorForState(ui::ControlStateSelected), C7());
    }
    EXPECT_EQ(tags->value(), 0);
    EXPECT_EQ(selection(*tags), std::vector<bool>({ true, false, false }));
    auto sig = tags->sig();
    ASSERT_TRUE(sig);
    EXPECT_EQ(sig->frame(), gfx::Rect(15, 42, 90, 2));
    EXPECT_EQ(sig->backgroundColor(), C7());
    EXPECT_EQ(tags->subviews().back(), sig) << "the underline is in front";
}

TEST_F(SegmentTagTest, ATapSelectsThenSendsValueChangedEvenWhenAlreadySelected)
{
    auto window = ui::Window::create();
    window->makeKeyAndVisible();
    auto tags = threeTags();
    window->setRootView(tags);
    std::vector<std::int64_t> seen;
    tags->addTarget([&](ui::Control& control) { seen.push_back(static_cast<QVSegmentTag&>(control).value()); },
        ui::ControlEventValueChanged);

    EXPECT_TRUE(tags->btns()[2]->tap());
    EXPECT_EQ(seen, std::vector<std::int64_t>({ 2 })) << "value is set before the event";
    EXPECT_EQ(selection(*tags), std::vector<bool>({ false, false, true }));
    EXPECT_EQ(tags->sig()->frame(), gfx::Rect(215, 42, 90, 2));
    EXPECT_TRUE(tags->btns()[2]->tap());
    EXPECT_EQ(seen, std::vector<std::int64_t>({ 2, 2 }));
    EXPECT_EQ(selection(*tags), std::vector<bool>({ false, false, true }));

    tags->setValue(1);
    EXPECT_EQ(seen.size(), 2u) << "setValue sends nothing";
    EXPECT_EQ(tags->sig()->frame(), gfx::Rect(115, 42, 90, 2));
    tags->btns()[0]->setSelected(true);
    tags->setValue(1);
    EXPECT_TRUE(tags->btns()[0]->isSelected()) << "the current value changes nothing";

    tags->updateTitle("待收货(3)", 2);
    tags->updateTitle("全部(9)", 1);
    EXPECT_EQ(tags->btns()[2]->titleForState(ui::ControlStateNormal), "待收货(3)");
    EXPECT_EQ(tags->btns()[1]->titleForState(ui::ControlStateSelected), "全部(9)");
    tags->updateTitle("x", 7); // ignored

    tags->setFrame({ 0, 0, 375, 44 });
    tags->setValue(0);
    auto image = renderScreenshot(*window, "QVSegmentTag");
    ASSERT_TRUE(image);
    window->setRootView(nullptr);
}

TEST_F(SegmentTagTest, ASingleButtonKeepsItsNaturalWidth)
{
    auto tags = QVSegmentTag::create({ 0, 0, 320, 44 });
    tags->makeTags({ "优惠券" }, 15, 10);
    tags->layoutIfNeeded();
    auto& button = tags->btns().front();
    EXPECT_EQ(button->frame().minX(), 15);
    EXPECT_EQ(button->frame().width(), button->intrinsicContentSize().width);
    EXPECT_LT(button->frame().width(), 100);
}

namespace {

class HeaderTable final : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::ptrdiff_t numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    std::ptrdiff_t numberOfRowsInSection(ui::TableView&, std::ptrdiff_t) override { return 2; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override
    {
        auto cell = std::dynamic_pointer_cast<QVDefaultCell>(table.dequeueReusableCellWithIdentifier("QVDefaultCell", path));
        cell->qvLabel()->setText(path.row == 0 ? "订单编号" : "下单时间");
        cell->qvDetailLable()->setText(path.row == 0 ? "201612120001" : "2016-12-12 10:30:00");
        return cell;
    }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, std::ptrdiff_t section) override
    {
        if (section == 0) {
            auto header = std::dynamic_pointer_cast<QVNormalTableHezderFooterView>(
                table.dequeueReusableHeaderFooterViewWithIdentifier("QVNormalTableHezderFooterView"));
            header->setSectionTitle("订单信息");
            return header;
        }
        auto separator = std::dynamic_pointer_cast<QVTableviewSeparateView>(
            table.dequeueReusableHeaderFooterViewWithIdentifier("QVTableviewSeparateView"));
        separator->msgLabel()->setText("满100元包邮");
        return separator;
    }
    std::optional<double> heightForHeaderInSection(ui::TableView&, std::ptrdiff_t) override { return 30.0; }
};

}

TEST_F(SegmentTagTest, HeaderViewsAndTheDefaultCellInATable)
{
    auto window = ui::Window::create();
    window->makeKeyAndVisible();
    auto table = ui::TableView::create({ 0, 0, 375, 667 });
    table->registerClassForCellReuseIdentifier([](const std::string& id) { return QVDefaultCell::create(id); }, "QVDefaultCell");
    table->registerClassForHeaderFooterViewReuseIdentifier(
        [](const std::string& id) { return QVNormalTableHezderFooterView::create(id); }, "QVNormalTableHezderFooterView");
    table->registerClassForHeaderFooterViewReuseIdentifier(
        [](const std::string& id) { return QVTableviewSeparateView::create(id); }, "QVTableviewSeparateView");
    auto data = std::make_shared<HeaderTable>();
    table->setDataSource(data);
    table->setDelegate(data);
    window->setRootView(table);
    table->reloadData();
    table->layoutIfNeeded();

    auto header = std::dynamic_pointer_cast<QVNormalTableHezderFooterView>(table->headerViewForSection(0));
    ASSERT_TRUE(header);
    header->layoutIfNeeded();
    auto title = header->headFooterTitleLabel();
    EXPECT_EQ(title->text(), "订单信息");
    EXPECT_EQ(header->sectionTitle(), "订单信息");
    EXPECT_EQ(title->textColor(), C5());
    EXPECT_EQ(title->font(), F3());
    EXPECT_EQ(title->frame().minX(), 15);
    EXPECT_NEAR(title->frame().midY(), 15, 0.5);

    auto separator = std::dynamic_pointer_cast<QVTableviewSeparateView>(table->headerViewForSection(1));
    ASSERT_TRUE(separator);
    separator->layoutIfNeeded();
    EXPECT_EQ(separator->background()->backgroundColor(), C2());
    EXPECT_EQ(separator->background()->frame(), separator->contentView()->bounds());
    EXPECT_EQ(separator->msgLabel()->textColor(), C7());
    EXPECT_EQ(separator->msgLabel()->font(), F2());
    EXPECT_EQ(separator->msgLabel()->frame().origin, gfx::Point(15, 5));

    auto image = renderScreenshot(*window, "QVTableHeaders");
    ASSERT_TRUE(image);
    auto separatorRect = table->rectForHeaderInSection(1);
    EXPECT_TRUE(pixelAt(image, 360, separatorRect.midY()).isClose(C2(), 0.02));
    window->setRootView(nullptr);
}

TEST_F(SegmentTagTest, AReusedSeparatorKeepsWhatWasLastSetOnIt)
{
    auto separator = QVTableviewSeparateView::create();
    EXPECT_EQ(separator->reuseIdentifier(), "QVTableviewSeparateView");
    separator->setBgColor(C9());
    separator->msgLabel()->setText("提示");
    separator->prepareForReuse();
    EXPECT_EQ(separator->background()->backgroundColor(), C9());
    EXPECT_EQ(separator->bgColor(), C9());
    EXPECT_EQ(separator->msgLabel()->text(), "提示");
}
