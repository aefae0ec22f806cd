/*
 * Checks the interface-file styled views QVIBLabel, QVIBTextField, QVIBView and QVIBButton, along
 * with the navigation-bar appearance set by QVAppear. Two templates hold the corner-radius and
 * border-colour rules for all four classes, but the button is checked only for whole-number border
 * styles. The other tests check when fonts and colours are applied, the per-state title colours
 * and one-pixel backgrounds of buttons, the bottom hairline drawn as a shadow path that is rebuilt
 * on layout, and appearance values that apply only to bars created afterwards.
 */
#include "platform/foundation/Properties.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"
#include "platform/ui/NavigationBar.h"
#include "ui/QVAppear.h"
#include "ui/QVIBButton.h"
#include "ui/QVIBLabel.h"
#include "ui/QVIBTextField.h"
#include "ui/QVIBView.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using StyledViewsTest = VirtualClockFixture;

namespace {

// The corner radius rule, the same in the four classes.
template<class V>
void expectCornerRadiusRules(const std::shared_ptr<V>& view)
{
    // The checks read the layer directly, since the views' setters write through to it.
    auto& layer = *view->layer();
    layer.setMasksToBounds(true);
    // Equal to the stored 0: nothing is touched, not even the clipping set by someone else.
    view->setCornerRadius(0);
    // A radius equal to the stored one does nothing, so clipping set elsewhere survives.
    EXPECT_TRUE(layer.masksToBounds());
    // A changed radius sets masksToBounds to radius > 0: 4 turns it on, while 0 and -2 below turn
    // it off.
    view->setCornerRadius(4);
    EXPECT_EQ(layer.cornerRadius(), 4);
    EXPECT_TRUE(layer.masksToBounds());
    layer.setMasksToBounds(false);
    view->setCornerRadius(4); // unchanged: clipping stays as it was left
    EXPECT_FALSE(layer.masksToBounds());
    // Going from 4 to 0 is a change, so clipping is written again, this time as off.
    view->setCornerRadius(0);
    EXPECT_EQ(layer.cornerRadius(), 0);
    EXPECT_FALSE(layer.masksToBounds());
    // Negative radii are stored as given and do not clip.
    view->setCornerRadius(-2);
    EXPECT_EQ(layer.cornerRadius(), -2);
    EXPECT_FALSE(layer.masksToBounds());
}

template<class V>
void expectBorderColourTruncation(const std::shared_ptr<V>& view)
{
    struct Case {
        double style;
        gfx::Color expected;
    };
    // The double is truncated toward zero: 7.9 gives 7 and -0.5 gives 0. Anything that lands
    // outside 0 to 13 gives C0, including 14, -7.9 (which truncates to -7), NaN and ±1e300.
    const Case cases[] = {
        { 7.9, C7() }, { -0.5, C0() }, { 13.99, C13() }, { 14.0, C0() }, { -7.9, C0() }, { 1.0, C1() },
        { std::numeric_limits<double>::quiet_NaN(), C0() }, { 1e300, C0() }, { -1e300, C0() },
    };
    // Every case reuses the same view, so each setting must replace the colour left by the one
    // before.
    for (auto& c : cases) {
        SCOPED_TRACE(c.style);
        view->setBorderColorStyle(c.style);
        EXPECT_EQ(view->layer()->borderColor(), c.expected);
    }
    // The width is passed through unchanged, 1.5 included.
    view->setBorderWidth(1.5);
    EXPECT_EQ(view->layer()->borderWidth(), 1.5);
}

}

// Each class runs in its own traced scope, so a failure names the view it came from.
TEST_F(StyledViewsTest, CornerRadiusAndBorderRulesOfEveryStyledView)
{
    {
        SCOPED_TRACE("QVIBLabel");
        auto label = QVIBLabel::create();
        expectCornerRadiusRules(label);
        expectBorderColourTruncation(label);
    }
    {
        SCOPED_TRACE("QVIBTextField");
        auto field = QVIBTextField::create();
        expectCornerRadiusRules(field);
        expectBorderColourTruncation(field);
    }
    {
        SCOPED_TRACE("QVIBView");
        auto view = QVIBView::create();
        expectCornerRadiusRules(view);
        expectBorderColourTruncation(view);
    }
    {
        SCOPED_TRACE("QVIBButton");
        auto button = QVIBButton::create();
        // The button shares the corner rule but has its own border check, since its style is an
        // integer.
        expectCornerRadiusRules(button);
        // The button's border style is a whole number.
        button->setBorderColorStyle(7);
        EXPECT_EQ(button->layer()->borderColor(), C7());
        // -3 is out of range and gives C0.
        button->setBorderColorStyle(-3);
        EXPECT_EQ(button->layer()->borderColor(), C0());
    }
}

TEST_F(StyledViewsTest, LabelAndTextFieldApplyFontsAndColoursOnlyWhenSet)
{
    // A label made without a font style keeps the font it was created with, even after a colour is
    // set.
    auto label = QVIBLabel::create({ 0, 0, 100, 20 });
    auto original = label->font();
    label->setTextColor(C12());
    EXPECT_EQ(label->fontStyle(), 0);
    EXPECT_EQ(label->font(), original); // never set: the font it was made with
    EXPECT_EQ(label->textColor(), C12());
    label->setFontStyle(7);
    EXPECT_EQ(label->font(), F7());
    // 42 is out of range, so the font falls back to regular 17, the same as F6, while fontStyle
    // still reports 42.
    label->setFontStyle(42);
    EXPECT_EQ(label->font(), F6());
    EXPECT_EQ(label->fontStyle(), 42);
    label->setFontColorStyle(7);
    EXPECT_EQ(label->textColor(), C7());
    // Setting 0 applies F0 and C0 too: a value applies whenever it is set.
    label->setFontStyle(0);
    // Setting 0 is a real setting and applies F0; it is not skipped as a default.
    EXPECT_EQ(label->font(), F0());

    auto field = QVIBTextField::create({ 0, 0, 100, 20 });
    field->setFontStyle(3);
    field->setFontColorStyle(5);
    EXPECT_EQ(field->font(), F3());
    EXPECT_EQ(field->textColor(), C5());

    // Interface files set the numbers by name.
    auto byName = QVIBLabel::create();
    // Properties set by name go through the same setters, so fontStyle 2 applies F2.
    EXPECT_TRUE(fnd::setValueForKey(*byName, "fontStyle", fnd::Value(2)));
    // The borderColorStyle of 11.5 truncates to 11, as in the template above.
    EXPECT_TRUE(fnd::setValueForKey(*byName, "borderColorStyle", fnd::Value(11.5)));
    EXPECT_EQ(byName->font(), F2());
    EXPECT_EQ(byName->layer()->borderColor(), C11());
}

TEST_F(StyledViewsTest, ButtonStatesTakeTheirColoursAndBackgrounds)
{
    auto button = QVIBButton::create({ 0, 0, 120, 44 });
    button->setTitle(std::string("确定"));
    button->setFontStyle(4);
    button->setFontColorNormal(0);
    button->setFontColorHighlighted(5);
    button->setFontColorDisabled(4);
    button->setBgColorStyle(7);
    button->setBgHighlightedColorStyle(8);
    // Each background style also builds a background image for its state, except the normal one.
    button->setBgDisabledColorStyle(7);

    // The title font and the normal background colour come from the font and background styles.
    EXPECT_EQ(button->titleLabel()->font(), F4());
    EXPECT_EQ(button->backgroundColor(), C7());
    EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), C0());
    EXPECT_EQ(button->titleColorForState(ui::ControlStateHighlighted), C5());
    EXPECT_EQ(button->titleColorForState(ui::ControlStateDisabled), C4());

    auto highlighted = button->backgroundImageForState(ui::ControlStateHighlighted);
    ASSERT_TRUE(highlighted);
    EXPECT_EQ(highlighted->size(), gfx::Size(1, 1));
    // The highlighted background is a 1 x 1 image of C8.
    EXPECT_TRUE(highlighted->colorAt(0, 0).isClose(C8(), 1.0 / 255.0));
    auto disabled = button->backgroundImageForState(ui::ControlStateDisabled);
    ASSERT_TRUE(disabled);
    auto pixel = disabled->colorAt(0, 0);
    // The disabled background carries alpha 0.3, so its colour is compared only after it is made
    // opaque again.
    EXPECT_NEAR(pixel.alpha, 0.3, 1.0 / 255.0);
    EXPECT_TRUE(pixel.withAlpha(1).isClose(C7(), 4.0 / 255.0));
    // The normal state keeps no background image.
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateNormal), nullptr);

    // Disabling switches both the current background and the title colour to the disabled ones.
    button->setEnabled(false);
    EXPECT_EQ(button->currentBackgroundImage(), disabled);
    EXPECT_EQ(button->currentTitleColor(), C4());
}

TEST_F(StyledViewsTest, BottomHairlineFollowsTheSizeOnEveryLayoutPass)
{
    // Background style 0 sets the view's background colour to C0.
    auto view = QVIBView::create({ 0, 0, 200, 40 });
    view->setBgColorStyle(0);
    EXPECT_EQ(view->backgroundColor(), C0());
    // Clipping is turned on here so the test can show the hairline turning it off again.
    view->setClipsToBounds(true);
    auto& layer = *view->layer();
    // No shadow is shown before the hairline is enabled.
    EXPECT_EQ(layer.shadowOpacity(), 0);

    // The hairline is a shadow path, not a subview, so masksToBounds must be false for it to draw
    // outside the bounds.
    view->setShowBottomHairline(true);
    ASSERT_TRUE(layer.shadowPath());
    // The strip starts at the view's bottom (y 40), spans the full width and is 3.5 high; the
    // default offset of (0, -3) moves it up, leaving 0.5 of it visible below the view.
    EXPECT_EQ(layer.shadowPath()->bounds(), gfx::Rect(0, 40, 200, 3.5));
    EXPECT_FALSE(layer.masksToBounds());
    EXPECT_EQ(layer.shadowColor(), C4());
    EXPECT_EQ(layer.shadowOpacity(), 1.0);
    EXPECT_EQ(layer.shadowRadius(), 0);
    // The offset stays the layer's default, so the strip shows as a 0.5-point line.
    EXPECT_EQ(layer.shadowOffset(), gfx::Size(0, -3));

    // The path is rebuilt from the new size on each layout pass: 320 x 60 moves it to y 60.
    view->setFrame({ 0, 0, 320, 60 });
    view->layoutIfNeeded();
    ASSERT_TRUE(layer.shadowPath());
    EXPECT_EQ(layer.shadowPath()->bounds(), gfx::Rect(0, 60, 320, 3.5));

    // Turning the hairline off removes the path and sets the opacity back to 0.
    view->setShowBottomHairline(false);
    EXPECT_FALSE(layer.shadowPath());
    // A leftover opacity with no path would shadow the whole view, so opacity 0 is checked as
    // well.
    EXPECT_EQ(layer.shadowOpacity(), 0); // no shadow of the whole view is left behind
    view->setFrame({ 0, 0, 100, 30 });
    view->layoutIfNeeded();
    // Layout no longer rebuilds the path once the hairline is off.
    EXPECT_FALSE(layer.shadowPath());
}

TEST_F(StyledViewsTest, NavigationAppearanceAppliesToBarsMadeAfterwards)
{
    // The appearance is global, so it is saved here and restored at the end, keeping other tests'
    // bars unaffected.
    auto saved = ui::NavigationBar::appearance();
    // The settings apply only to bars created after this call.
    QVAppear::navigationAppear();
    auto bar = ui::NavigationBar::create();
    auto& title = bar->titleTextAttributes();
    ASSERT_TRUE(title.font);
    EXPECT_EQ(*title.font, gfx::Font::systemFontOfSize(20));
    EXPECT_EQ(title.color, gfx::Color::black());
    EXPECT_EQ(bar->tintColor(), gfx::Color::black());
    // The bar tint is left unset, so the bar keeps its default background.
    EXPECT_FALSE(bar->barTintColor()) << "a black bar would hide the black title";
    // The application ships no "navigationBackBtn" here: the platform's own arrow stays.
    EXPECT_EQ(bar->backIndicatorImage(), gfx::Image::named("navigationBackBtn"));
    EXPECT_EQ(bar->backIndicatorTransitionMaskImage(), gfx::Image::named("navigationBackBtn"));
    // The saved appearance is restored by assigning it back.
    ui::NavigationBar::appearance() = saved;
}
