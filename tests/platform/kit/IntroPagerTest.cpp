#include "platform/kit/IntroPager.h"
#include "tests/support/VirtualClockFixture.h"

#include <gtest/gtest.h>

#include <vector>

using kit::IntroPage;
using kit::IntroPager;

namespace {

class FinishRecorder : public kit::IntroPagerDelegate {
public:
    int finished { 0 };
    std::vector<int> pages;
    void introDidFinish(IntroPager&) override { ++finished; }
    void introDidScrollToPage(IntroPager&, int page) override { pages.push_back(page); }
};

class IntroPagerTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        const gfx::Color colours[] = { gfx::Color::fromHex(0xFF0000), gfx::Color::fromHex(0x00FF00), gfx::Color::fromHex(0x0000FF) };
        std::vector<std::shared_ptr<IntroPage>> pages;
        for (int i = 0; i < 3; ++i) {
            auto view = ui::View::create({ 0, 0, 10, 10 });
            views.push_back(view);
            auto page = IntroPage::pageWithCustomView(view);
            page->setBgColor(colours[i]);
            page->setOnPageDidAppear([this, i] { appeared.push_back(i); });
            pages.push_back(page);
        }
        pager = IntroPager::create(host->bounds(), pages);
        pager->setDelegate(recorder);
    }

    void swipe(double dx)
    {
        pager->scrollView()->dragBy(dx, 0, {});
        advance(2);
    }

    std::shared_ptr<ui::View> host = ui::View::create({ 0, 0, 375, 667 });
    std::vector<std::shared_ptr<ui::View>> views;
    std::vector<int> appeared;
    std::shared_ptr<FinishRecorder> recorder = std::make_shared<FinishRecorder>();
    std::shared_ptr<IntroPager> pager;
};

}

TEST_F(IntroPagerTest, ShowsWithAFadeAndEachPageAppearsEveryTimeThePagerComesToRestOnIt)
{
    pager->showInView(host, 0.3);
    EXPECT_EQ(pager->superview(), host);
    EXPECT_EQ(pager->frame(), host->bounds());
    EXPECT_NEAR(pager->layer()->presentation().opacity, 0, 1e-9);
    advance(0.15);
    EXPECT_NEAR(pager->layer()->presentation().opacity, 0.5, 0.2);
    advance(0.2);
    EXPECT_NEAR(pager->layer()->presentation().opacity, 1, 1e-9);
    EXPECT_EQ(appeared, (std::vector<int> { 0 }));
    EXPECT_EQ(pager->currentPageIndex(), 0);

    // Each page fills the pager over its own background colour.
    ASSERT_TRUE(views[1]->superview());
    EXPECT_EQ(views[1]->superview()->backgroundColor(), gfx::Color::fromHex(0x00FF00));
    EXPECT_EQ(views[1]->superview()->frame(), gfx::Rect(375, 0, 375, 667));
    EXPECT_EQ(views[1]->frame(), gfx::Rect(0, 0, 375, 667));

    swipe(-300);
    swipe(-300);
    swipe(300);
    swipe(100); // too short: back to the same page, which does not appear again
    EXPECT_EQ(appeared, (std::vector<int> { 0, 1, 2, 1 }));
    EXPECT_EQ(recorder->pages, (std::vector<int> { 0, 1, 2, 1 }));
    EXPECT_EQ(pager->pageControl()->currentPage(), 1);
    pager->scrollToPageForIndex(0, true);
    advance(1);
    EXPECT_EQ(appeared.back(), 0);
    EXPECT_EQ(recorder->finished, 0);
}

TEST_F(IntroPagerTest, TheSkipButtonFadesThePagerOutThenFinishes)
{
    pager->showInView(host, 0.3);
    advance(0.3);
    ASSERT_TRUE(pager->skipButton());
    EXPECT_EQ(pager->skipButton()->superview(), pager);
    pager->skipButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(recorder->finished, 0);
    advance(IntroPager::SkipFadeDuration / 2);
    EXPECT_EQ(recorder->finished, 0);
    EXPECT_EQ(pager->superview(), host);
    advance(IntroPager::SkipFadeDuration);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(pager->superview(), nullptr);
    EXPECT_TRUE(pager->isFinished());
    pager->skipIntroduction();
    advance(1);
    EXPECT_EQ(recorder->finished, 1) << "finishes once";
}

TEST_F(IntroPagerTest, ASwipePastTheLastPageFinishesAtOnceFadingWhileItMoves)
{
    pager->showInView(host, 0);
    advance(0.01);
    pager->scrollToPageForIndex(2, false);
    pager->scrollView()->dragBy(-187.5, 0, {});
    EXPECT_NEAR(pager->alpha(), 0.5, 1e-9) << "the empty page lets what lies below show through";
    EXPECT_EQ(recorder->finished, 0);
    advance(2);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(pager->superview(), nullptr);
    EXPECT_EQ(appeared, (std::vector<int> { 0, 2 }));
}

TEST_F(IntroPagerTest, PageControlAndSkipButtonSitAtTheirOffsetsFromTheBottom)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, { 0, 0, 143, 29 });
    pager->setSkipButton(button);
    pager->setSkipButtonY(65);
    pager->setPageControlY(14);
    pager->pageControl()->setTransform(gfx::AffineTransform::scaling(1.7, 1.7));
    pager->showInView(host, 0.3);
    EXPECT_EQ(pager->pageControl()->numberOfPages(), 3);
    EXPECT_EQ(pager->pageControl()->center().y, 667 - 14 + 5);
    EXPECT_EQ(pager->pageControl()->center().x, 375 / 2.0);
    EXPECT_EQ(pager->pageControl()->transform(), gfx::AffineTransform::scaling(1.7, 1.7));
    EXPECT_EQ(button->frame(), gfx::Rect((375 - 143) / 2.0, 667 - 65, 143, 29));
}
