/*
 * Checks the catalogue cells on a virtual clock: the table row's title and selection colours, the
 * brand tile's picture loading, and the V2 header. For the header it covers binding to its section
 * model, the timing of its arrow turn, and tap forwarding. SetUp resets the image manager and
 * registers the catalogue scenes, which the header nib is loaded from. TearDown removes those
 * storyboards and the nib. The helpers load a header from the nib, build a section with a given
 * child count and flags, and give the closed arrow's transform.
 */
#include "catalogue/QVCategoryCollectionCell.h"
#include "catalogue/QVCategoryTableCell.h"
#include "catalogue/QVCategoryV2HeaderCell.h"
#include "catalogue/QVCategoryV2ViewModel.h"
#include "catalogue/CatalogueScenes.h"
#include "platform/kit/WebImage.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "tests/support/VirtualClockFixture.h"
#include "ui/UIColor+TRBK.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

class CategoryCellsTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        kit::WebImage::sharedManager().resetForTesting();
        registerCatalogueScenes();
    }
    void TearDown() override
    {
        kit::WebImage::sharedManager().resetForTesting();
        for (auto name : { "Category", "Search", "Product", "PromoteSales" })
            ui::Storyboard::removeStoryboard(name);
        ui::Nib::removeNib("QVCategoryV2HeaderCell");
        VirtualClockFixture::TearDown();
    }

    static std::shared_ptr<QVCategoryV2HeaderCell> header()
    {
        // Null when the nib is not registered, holds no objects, or its first object is not a
        // header. Callers assert on it.
        auto nib = ui::Nib::nibWithName("QVCategoryV2HeaderCell");
        if (!nib)
            return nullptr;
        auto objects = nib->instantiateWithOwner();
        return objects.empty() ? nullptr : std::dynamic_pointer_cast<QVCategoryV2HeaderCell>(objects.front());
    }

    static std::shared_ptr<QVCategoryV2ViewModel> section(const std::string& title, int children, bool open, bool selected)
    {
        // Only the number of children matters here; each child is a blank category object.
        auto s = QVCategoryV2ViewModel::create();
        auto node = QVCategoryV2Object::create();
        node->setTitle(title);
        s->setCategoryObj(node);
        for (int i = 0; i < children; ++i)
            s->addSubCategory(QVCategoryV2Object::create());
        s->setIsExpan(open);
        s->setIsSelected(selected);
        return s;
    }

    static const gfx::AffineTransform& closed()
    {
        // A quarter turn counter-clockwise, built once and shared by every comparison.
        static const auto turn = gfx::AffineTransform::rotation(-std::numbers::pi / 2);
        return turn;
    }
};

TEST_F(CategoryCellsTest, ACategoryRowShowsANewTitleOnceAndColoursItsSelection)
{
    // The cell is wired by hand in place of its interface file. awakeFromNib must clear the label
    // and zero the separator inset.
    auto cell = QVCategoryTableCell::create();
    auto label = ui::Label::create();
    label->setText("from the interface file");
    cell->contentView()->addSubview(label);
    cell->setTitleLab(label);
    cell->awakeFromNib();
    EXPECT_EQ(label->text(), "");
    EXPECT_EQ(cell->separatorInset(), gfx::EdgeInsets {});

    std::vector<std::string> shown;
    // skip(1) drops the first emission, so `shown` records only later changes. The repeated "饮料"
    // must add nothing.
    auto watch = label->rx_text().skip(1).subscribeNext([&](const std::string& text) { shown.push_back(text); });
    cell->setTitle("饮料");
    cell->setTitle("饮料");
    cell->setTitle("零食");
    EXPECT_EQ(shown, (std::vector<std::string> { "饮料", "零食" }));
    watch->dispose();

    // Selected means C7 text on a C2 background, and deselected means C6 on C0. This holds both
    // without and with animation.
    cell->setSelected(true, false);
    EXPECT_EQ(label->textColor(), C7());
    EXPECT_EQ(cell->contentView()->backgroundColor(), C2());
    EXPECT_TRUE(cell->isSelected());
    cell->setSelected(false, true);
    EXPECT_EQ(label->textColor(), C6());
    EXPECT_EQ(cell->contentView()->backgroundColor(), C0());
    EXPECT_FALSE(cell->isSelected());
}

TEST_F(CategoryCellsTest, ABrandTileLoadsItsPictureOverThePlaceholderOncePerBrand)
{
    auto cell = QVCategoryCollectionCell::create();
    auto image = ui::ImageView::create();
    auto label = ui::Label::create();
    cell->contentView()->addSubview(image);
    cell->contentView()->addSubview(label);
    cell->setImageView(image);
    cell->setTitleLab(label);

    auto brand = QVBrandViewModel::create();
    brand->setBrandName(std::string("可口可乐"));
    brand->setPicture(std::string("http://127.0.0.1:9/brand.png"));
    cell->setViewModel(brand);
    EXPECT_EQ(label->text(), "可口可乐");
    EXPECT_EQ(kit::WebImage::sharedManager().imageURLForView(image), "http://127.0.0.1:9/brand.png");
    ASSERT_TRUE(image->image());
    // Right after binding, the image is still the placeholder.
    EXPECT_EQ(image->image(), gfx::Image::named("BrandPlaceHolder")) << "the placeholder until the picture arrives";

    label->setText("changed here");
    // Rebinding the same model object must not touch the label.
    cell->setViewModel(brand);
    EXPECT_EQ(label->text(), "changed here") << "the same brand again does nothing";

    auto other = QVBrandViewModel::create();
    other->setBrandName(std::string("百事"));
    cell->setViewModel(other);
    EXPECT_EQ(label->text(), "百事");
    // The other brand has no picture, so the view must no longer be tied to the first URL.
    EXPECT_NE(kit::WebImage::sharedManager().imageURLForView(image), "http://127.0.0.1:9/brand.png");
}

TEST_F(CategoryCellsTest, AHeaderShowsItsSectionAndFollowsItsSelectionUntilReused)
{
    auto h = header();
    ASSERT_TRUE(h);
    ASSERT_TRUE(h->contentView() && h->sectionTitleLab() && h->directImageView());
    EXPECT_EQ(h->contentView()->backgroundColor(), C0());
    EXPECT_TRUE(h->directImageView()->isHidden());

    struct Case {
        const char* title;
        int children;
        bool open;
        bool selected;
        // Traced from the rows: the arrow shows only for a selected section that has children.
        // Open or closed only changes its turn.
        bool arrowShown;
    };
    const Case cases[] = {
        { "open and marked", 2, true, true, true },
        { "closed and marked", 2, false, true, true },
        { "open, not marked", 2, true, false, false },
        { "marked without children", 0, true, true, false },
        { "neither, without children", 0, false, false, false },
    };
    std::shared_ptr<QVCategoryV2ViewModel> previous;
    for (auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Reuse must detach the header from the previous section, which the toggle below tests.
        h->prepareForReuse();
        auto s = section(c.title, c.children, c.open, c.selected);
        h->setSectionModel(s);
        EXPECT_EQ(h->sectionTitleLab()->text(), c.title);
        EXPECT_EQ(h->emptySection(), c.children == 0);
        EXPECT_EQ(h->isSelected(), c.selected);
        EXPECT_EQ(h->contentView()->backgroundColor(), c.selected ? C7() : C0());
        EXPECT_EQ(h->sectionTitleLab()->textColor(), c.selected ? C0() : C6());
        EXPECT_EQ(h->directImageView()->isHidden(), !c.arrowShown);
        EXPECT_EQ(h->directImageView()->transform(), c.open ? gfx::AffineTransform::identity() : closed());
        EXPECT_FALSE(h->isRotating()) << "set without a turn";

        // Flipping the bound section must recolour the header at once.
        s->setIsSelected(!c.selected);
        EXPECT_EQ(h->isSelected(), !c.selected) << "follows its section";
        EXPECT_EQ(h->contentView()->backgroundColor(), !c.selected ? C7() : C0());
        // Toggling the section from the previous pass must leave the header alone.
        if (previous) {
            previous->setIsSelected(!previous->isSelected());
            EXPECT_EQ(h->isSelected(), !c.selected) << "not the section it showed before";
        }
        previous = s;
    }
}

TEST_F(CategoryCellsTest, TheArrowTurnsAQuarterInAFifthOfASecondOrJumpsWhileTurning)
{
    auto h = header();
    ASSERT_TRUE(h);
    h->setSectionModel(section("酒水", 2, true, true));
    auto arrow = h->directImageView();

    h->closeAnimated(true);
    EXPECT_TRUE(h->isRotating());
    // The layer's model transform is set at once, and only the presentation turns.
    EXPECT_EQ(arrow->transform(), closed()) << "the model value at once";
    advance(0.1);
    auto halfway = arrow->layer()->presentation().transform;
    // The angle is atan2(b, a) of the presentation transform. At 0.1 s of 0.2 s, a linear turn
    // sits at −π/4, within 0.05.
    EXPECT_NEAR(std::atan2(halfway.b, halfway.a), -std::numbers::pi / 4, 0.05) << "linear: half the turn in half the time";
    // The clock is now at 0.21 s, past the end, and runUntil allows up to a second for completion.
    advance(0.11);
    runUntil([&] { return !h->isRotating(); }, 1);
    EXPECT_FALSE(h->isRotating());

    h->openAnimated(true);
    EXPECT_TRUE(h->isRotating());
    advance(0.05);
    // Closing 0.05 s into an opening must jump straight to the closed transform and drop every
    // animation.
    h->closeAnimated(true);
    EXPECT_FALSE(h->isRotating()) << "a turn asked for while one runs jumps to its end";
    EXPECT_EQ(arrow->transform(), closed());
    EXPECT_TRUE(arrow->layer()->animationKeys().empty());
    // A second of time with the run loop spinning shows that no late completion sets rotating
    // again.
    advance(1);
    runUntil([] { return false; }, 1);
    EXPECT_FALSE(h->isRotating());

    // An open without animation sets identity and never starts rotating.
    h->openAnimated(false);
    EXPECT_EQ(arrow->transform(), gfx::AffineTransform::identity());
    EXPECT_FALSE(h->isRotating());
}

TEST_F(CategoryCellsTest, ATapOnTheHeaderGoesToItsInteractionDelegate)
{
    struct Recorder : QVCollapsableSectionHeaderEventProtocol {
        std::vector<std::shared_ptr<ui::View>> taps;
        // Records each header handed to userTapped.
        void userTapped(const std::shared_ptr<ui::View>& header) override { taps.push_back(header); }
    };
    auto h = header();
    ASSERT_TRUE(h);
    auto recorder = std::make_shared<Recorder>();
    h->setInteractionDelegate(recorder);
    auto& recognizers = h->contentView()->gestureRecognizers();
    // The content view must carry exactly one recognizer, the tap.
    ASSERT_EQ(recognizers.size(), 1u);
    auto tap = std::dynamic_pointer_cast<ui::TapGestureRecognizer>(recognizers.front());
    ASSERT_TRUE(tap);
    EXPECT_TRUE(tap->simulateTap());
    // One simulated tap must reach the delegate once, passing the header itself.
    ASSERT_EQ(recorder->taps.size(), 1u);
    EXPECT_EQ(recorder->taps[0], h);
}

}
