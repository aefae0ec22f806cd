/*
 * Tests the small helpers: input validators against their patterns, first-match search, URI
 * component encoding, UUIDs and digests, image resizing and drawing, text measurement under width
 * limits, top-controller lookup and dismissal of presentation chains, and view-tree search,
 * removal and the navigation bar hairline. Validator tables go through expectCases. The controller
 * tests use ControllersTest, which gives each test a key, visible window and clears its root
 * controller before releasing the window in teardown.
 */
#include "platform/gfx/Canvas.h"
#include "platform/gfx/TextLayout.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockFixture.h"
#include "ui/NSArray+QVQueryExtension.h"
#include "ui/NSString+EncodeURIComponent.h"
#include "ui/NSString+SafeFontSize.h"
#include "ui/QVCheckUtils.h"
#include "ui/QVEncryptManager.h"
#include "ui/UIImage+Utils.h"
#include "ui/UINavigationBar+Appearance.h"
#include "ui/UIView+Utils.h"
#include "ui/UIView+gestureRecognizer.h"
#include "ui/UIViewController+Utils.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

using ui::ViewController;

namespace {

// One validator row: the input, nullopt standing for absent text, and whether it should pass.
struct ValidatorCase {
    std::optional<std::string> text;
    bool valid;
};

// The trace prints the text, or <absent> for nullopt, so a failing row can be found.
void expectCases(bool (*check)(const std::optional<std::string>&), const std::vector<ValidatorCase>& cases)
{
    for (auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<absent>"));
        EXPECT_EQ(check(c.text), c.valid);
    }
}

class ControllersTest : public VirtualClockFixture {
protected:
    void SetUp() override
    {
        VirtualClockFixture::SetUp();
        // The no-argument topViewController() in the tests starts from this window's root, which
        // is null until a test sets one.
        window = ui::Window::create();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The root is cleared before the window is released, so the test's controllers are not
        // left on it.
        window->setRootViewController(nullptr);
        window.reset();
        VirtualClockFixture::TearDown();
    }
    std::shared_ptr<ui::Window> window;
};

}

TEST(Validators, TelephoneNumbers)
{
    EXPECT_STREQ(QVCheckUtils::TelNumberPattern, "^1+[3578]+\\d{9}");
    // The rows show the check matching the whole text, not a prefix: in 131812345678 the set run
    // is only the 3, and the next ten characters are one digit too many.
    expectCases(QVCheckUtils::checkTelNumber, {
        { "13812345678", true }, { "15912345678", true }, { "17012345678", true }, { "18800001111", true },
        { "12812345678", false }, { "14712345678", false }, { "1381234567", false }, { "1581234567", false },
        // The runs of 1s and of 3, 5, 7, 8 may be longer than one digit.
        { "113812345678", true }, { "138812345678", true }, { "131812345678", false },
        { "138123456789", true }, // 1, 38, then nine digits
        { "1381234567a", false }, { " 13812345678", false }, { "", false }, { std::nullopt, false },
    });
}

TEST(Validators, PasswordsNamesIdCardsEmployeeNumbersAndURLs)
{
    EXPECT_STREQ(QVCheckUtils::PasswordPattern, "^[a-zA-Z0-9]{6,15}");
    // Six to fifteen ASCII letters or digits; sixteen letters, a space, punctuation or Chinese
    // characters fail.
    expectCases(QVCheckUtils::checkPassword, {
        { "abc123", true }, { "Abc123def456GHI", true }, { "abc12", false }, { "abc123!", false },
        { "abcdefghijklmnop", false }, { "abc 123", false }, { "密码123456", false }, { std::nullopt, false },
    });
    EXPECT_STREQ(QVCheckUtils::UserNamePattern, "^[a-zA-Z\\u4e00-\\u9fa5]{1,20}");
    // One to twenty ASCII letters or characters from U+4E00 to U+9FA5. "一" and "龥" are the two
    // ends of that range, so both pass; "〇" lies below it, and a space fails too.
    expectCases(QVCheckUtils::checkUserName, {
        { "张三", true }, { "张三1", false }, { "", false }, { std::string(21, 'a'), false }, { std::string(20, 'a'), true },
        { "Li四", true }, { "一龥", true }, { "〇", false }, { "Zhang San", false }, { std::nullopt, false },
    });
    EXPECT_STREQ(QVCheckUtils::UserIdCardPattern, "(^[0-9]{15}$)|([0-9]{17}([0-9]|X)$)");
    // Fifteen digits, or seventeen digits then a digit or uppercase X; a lowercase x, sixteen
    // digits or nineteen digits fail.
    expectCases(QVCheckUtils::checkUserIdCard, {
        { "110101199001011", true }, { "110101199001011234", true }, { "11010119900101123X", true },
        { "1101011990010112", false }, { "11010119900101123x", false }, { "1101011990010112345", false },
        { std::nullopt, false },
    });
    EXPECT_STREQ(QVCheckUtils::EmployeeNumberPattern, "^[0-9]{12}");
    // Exactly twelve digits; eleven, thirteen, or a trailing letter fail.
    expectCases(QVCheckUtils::checkEmployeeNumber, {
        { "123456789012", true }, { "12345678901", false }, { "1234567890123", false }, { "12345678901a", false },
    });
    EXPECT_STREQ(QVCheckUtils::URLPattern, "^[0-9A-Za-z]{1,50}");
    // One to fifty letters or digits only, so a dot or a scheme separator fails: this accepts a
    // bare token, not a full address.
    expectCases(QVCheckUtils::checkURL, {
        { "abc", true }, { std::string(50, 'x'), true }, { std::string(51, 'x'), false }, { "", false },
        { "a.b", false }, { "http://x", false },
    });
}

TEST(SmallUtilities, FirstWhereEncodingAndDigests)
{
    std::vector<int> numbers { 1, 2, 3, 4 };
    int calls = 0;
    // Counting predicate calls proves the search stops at the first match: 1 is tested, then 2
    // matches, so two calls.
    auto even = qv_firstWhere(numbers, [&](int n) {
        ++calls;
        return n % 2 == 0;
    });
    EXPECT_EQ(even, 2);
    EXPECT_EQ(calls, 2); // not called after the first match
    // No match and an empty range both give nullopt.
    EXPECT_EQ(qv_firstWhere(numbers, [](int n) { return n > 10; }), std::nullopt);
    EXPECT_EQ(qv_firstWhere(std::vector<int> {}, [](int) { return true; }), std::nullopt);

    // Letters, digits and - _ . ~ pass unchanged; every reserved punctuation mark, % included,
    // becomes % with two uppercase hex digits; non-ASCII text is encoded byte by byte, and a space
    // becomes %20, not +.
    EXPECT_EQ(encodeURIComponent("a-b_c.d~e"), "a-b_c.d~e");
    EXPECT_EQ(encodeURIComponent("!*'();:@&=+$,/?%#[]"), "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D");
    EXPECT_EQ(encodeURIComponent("中 文"), "%E4%B8%AD%20%E6%96%87");

    std::set<std::string> seen;
    // Eight UUIDs: each 36 characters with hyphens at offsets 8, 13, 18 and 23 and uppercase hex
    // everywhere else; the set proves all eight differ.
    for (int i = 0; i < 8; ++i) {
        auto uuid = QVEncryptManager::uuid();
        ASSERT_EQ(uuid.size(), 36u);
        for (std::size_t k = 0; k < uuid.size(); ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23)
                EXPECT_EQ(uuid[k], '-');
            else
                EXPECT_TRUE((uuid[k] >= '0' && uuid[k] <= '9') || (uuid[k] >= 'A' && uuid[k] <= 'F')) << uuid;
        }
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 8u);
    // The digests come back as lowercase hex strings.
    EXPECT_EQ(QVEncryptManager::sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(QVEncryptManager::sha256("中"), "a567bdaa11367f260f0708391f4d10766b5962f565d9e432f17981a3584fe1e2");
    // An empty buffer still yields a digest rather than an empty string.
    EXPECT_EQ(QVEncryptManager::dataMd5HexString({}), "d41d8cd98f00b204e9800998ecf8427e");
    // The middle zero byte is hashed as data, not taken as the end of the input.
    EXPECT_EQ(QVEncryptManager::dataMd5HexString({ 'a', 0, 'b' }), "70350f6027bce3713f6b76473084309b");
}

TEST(ImageOperations, ResizeCropBorderTintAndAlpha)
{
    // A 1600x1200 image at scale 1, limited to 800 by 800, keeps its 4:3 ratio as 800x600, and the
    // result has scale 2.
    auto big = gfx::Image::withColor(gfx::Color(0, 0, 1), { 1600, 1200 }, 1.0);
    auto resized = resizeMaxWidth(big, 800, 800);
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->size(), gfx::Size(800, 600));
    EXPECT_EQ(resized->scale(), 2.0);
    auto small = gfx::Image::withColor(gfx::Color(0, 0, 1), { 400, 300 }, 1.0);
    // An image already inside the limits keeps its size; it is not enlarged.
    EXPECT_EQ(resizeMaxWidth(small, 800, 800)->size(), gfx::Size(400, 300));
    // With limits 1600 wide and 300 high the height is the tighter one: 1200 to 300 is a quarter,
    // so 1600 becomes 400.
    EXPECT_EQ(resizeMaxWidth(big, 1600, 300)->size(), gfx::Size(400, 300));

    auto red = gfx::Image::withColor(gfx::Color(1, 0, 0), { 40, 40 }, 2.0);
    // Radius 10 on a 40x40 image at scale 2 gives a 40x40 result at scale 1 with a transparent
    // corner pixel and opaque red in the middle.
    auto rounded = cropImageWithCornerRadius(red, 10);
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->scale(), 1.0);
    EXPECT_EQ(rounded->size(), gfx::Size(40, 40));
    EXPECT_EQ(rounded->colorAt(0, 0).alpha, 0);
    EXPECT_EQ(rounded->colorAt(20, 20), gfx::Color(1, 0, 0, 1));

    auto bordered = imageWithBorder(red);
    // The one-point white line is centred on the edge: half of the edge pixel is white.
    auto edge = bordered->colorAt(0, 20);
    EXPECT_EQ(bordered->scale(), 1.0);
    EXPECT_NEAR(edge.red, 1, 1.0 / 255.0);
    EXPECT_NEAR(edge.green, 0.5, 2.0 / 255.0);
    EXPECT_NEAR(edge.blue, 0.5, 2.0 / 255.0);
    EXPECT_EQ(bordered->colorAt(20, 20), gfx::Color(1, 0, 0, 1));

    // Tinting keeps the rounded shape's alpha and replaces the colour inside it.
    auto tinted = imageTintedWithColor(rounded, gfx::Color(0, 1, 0), 0);
    EXPECT_EQ(tinted->colorAt(20, 20), gfx::Color(0, 1, 0, 1));
    EXPECT_EQ(tinted->colorAt(0, 0).alpha, 0); // the shape is kept

    // Alpha is applied without changing the scale.
    auto faded = imageByApplyingAlpha(red, 0.5);
    EXPECT_EQ(faded->scale(), 2.0);
    EXPECT_NEAR(faded->colorAt(40, 40).alpha, 0.5, 1.0 / 255.0);
    // A null image gives null.
    EXPECT_EQ(cropImageWithCornerRadius(nullptr, 3), nullptr);
}

TEST(TextMeasurement, MaxWidthWrapsAndRoundsUpWhileTheOthersKeepMeasuredHeights)
{
    auto font = gfx::Font::systemFontOfSize(15);
    std::string text = "满99元包邮，活动商品限时特价，数量有限，先到先得。";
    gfx::TextLayoutOptions options;
    options.font = font;
    options.maxWidth = 100;
    // The reference size from the layout engine at maxWidth 100; the helper must return its width
    // and height each rounded up.
    auto exact = gfx::TextLayout(text, options).exactSize();
    auto size = safeSizeWithFont(text, font, 100.0);
    EXPECT_EQ(size.width, std::ceil(exact.width));
    EXPECT_EQ(size.height, std::ceil(exact.height));
    EXPECT_LE(size.width, 100);
    // More than two line heights tall, so the text wrapped.
    EXPECT_GT(size.height, font.lineHeight() * 2);

    // With no width the text stays on one line: wider than 100 and shorter than one and a half
    // lines.
    auto oneLine = safeSizeWithFont(text, font);
    EXPECT_GT(oneLine.width, 100);
    EXPECT_LT(oneLine.height, font.lineHeight() * 1.5);
    // Unsafe widths come back as 0.
    EXPECT_EQ(safeSizeWithFont("", font).width, 0);
    // A height limit of 2.2 lines cuts the wrapped height.
    auto limited = safeSizeWithFont(text, font, gfx::Size { 100, font.lineHeight() * 2.2 });
    EXPECT_LT(limited.height, size.height);
    // Character wrapping still stays within the 100-point width.
    auto charWrapped = safeSizeWithFont(text, font, 100.0, gfx::LineBreakMode::CharWrap);
    EXPECT_LE(charWrapped.width, 100);
}

TEST(TextMeasurement, AHugeWidthIsNoLimitLikeAHugeHeight)
{
    auto font = gfx::Font::systemFontOfSize(15);
    std::string text = "满99元包邮，活动商品限时特价，数量有限，先到先得。满99元包邮，活动商品限时特价。";
    // The unlimited reference; it is wider than 200, so any width limit that applied would change
    // the result.
    auto oneLine = safeSizeWithFont(text, font);
    ASSERT_GT(oneLine.width, 200);
    // Every huge width, up to infinity, must behave like no limit at all.
    for (double huge : { 4194404.0, 1e9, 1e30, double(FLT_MAX), DBL_MAX, HUGE_VAL }) {
        SCOPED_TRACE(huge);
        // A huge plain width gives the one-line size rounded up, as the width-only form does for
        // 100; the forms with a line break mode or a size give oneLine exactly.
        EXPECT_EQ(safeSizeWithFont(text, font, huge), (gfx::Size { std::ceil(oneLine.width), std::ceil(oneLine.height) }));
        EXPECT_EQ(safeSizeWithFont(text, font, huge, gfx::LineBreakMode::CharWrap), oneLine);
        EXPECT_EQ(safeSizeWithFont(text, font, gfx::Size { huge, huge }), oneLine);
        EXPECT_EQ(safeSizeWithFont(text, font, gfx::Size { huge, DBL_MAX }, gfx::LineBreakMode::WordWrap), oneLine);
    }
}

TEST_F(ControllersTest, TopControllerThroughTabsNavigationPresentationAndChildren)
{
    EXPECT_EQ(topViewController(), nullptr); // no root controller yet

    std::vector<std::shared_ptr<ViewController>> tabs;
    std::vector<std::shared_ptr<ui::NavigationController>> navigations;
    // Four tabs, each a navigation controller around its own root, passed to the tab bar as plain
    // controllers.
    for (int i = 0; i < 4; ++i) {
        auto nav = ui::NavigationController::create(ViewController::create());
        navigations.push_back(nav);
        tabs.push_back(nav);
    }
    auto tabBar = ui::TabBarController::create();
    tabBar->setViewControllers(tabs);
    window->setRootViewController(tabBar);
    tabBar->setSelectedIndex(3);
    auto pushed = ViewController::create();
    // The lookup follows the selected tab, then its navigation's top screen, so the pushed screen
    // wins.
    navigations[3]->pushViewController(pushed, false);
    EXPECT_EQ(topViewController(), pushed);
    tabBar->setSelectedIndex(1);
    // Switching to tab 1 leads to that tab's navigation top instead.
    EXPECT_EQ(topViewController(), navigations[1]->topViewController());
    tabBar->setSelectedIndex(3);

    auto alert = ui::AlertController::create("有新的版本", "", ui::AlertControllerStyle::Alert);
    // An alert presented from the pushed screen lies above it, so it becomes the top.
    ASSERT_TRUE(pushed->presentViewController(alert, false));
    EXPECT_EQ(topViewController(), alert);

    // Presented screens are followed further; a plain container leads to its first child.
    auto container = ViewController::create();
    auto firstChild = ViewController::create();
    container->addChildViewController(firstChild);
    container->addChildViewController(ViewController::create());
    // A container with several children leads to the first one added, not the last.
    EXPECT_EQ(topViewController(container), firstChild);
    EXPECT_EQ(topViewController(nullptr), nullptr);
}

TEST_F(ControllersTest, DismissAllFindsTheBottomOfThePresentationChain)
{
    auto root = ViewController::create();
    window->setRootViewController(root);
    auto first = ViewController::create();
    auto second = ViewController::create();
    // The chain is root, then first, then second.
    ASSERT_TRUE(root->presentViewController(first, false));
    ASSERT_TRUE(first->presentViewController(second, false));

    int completions = 0;
    // Starting from the top of the chain, the helper returns root, the bottom, and dismisses from
    // there with animation; the completion waits for the transition, so it runs only once the
    // clock passes TransitionDuration.
    EXPECT_EQ(dismissAllPresentedViewController(second, [&] { ++completions; }), root);
    EXPECT_EQ(completions, 0); // after the animated dismissal
    advance(ViewController::TransitionDuration + 0.01);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // With nothing presented on root, root comes back and the completion runs immediately.
    EXPECT_EQ(dismissAllPresentedViewController(root, [&] { ++completions; }), root);
    EXPECT_EQ(completions, 2); // nothing to dismiss: at once
}

TEST_F(ControllersTest, ViewSearchesRemovalsGesturesAndTheBarHairline)
{
    // The views go into the key window, where the argument-less removeAllTargetView below finds
    // its labels.
    auto root = window;
    auto box = ui::View::create({ 0, 0, 100, 100 });
    auto outerLabel = ui::Label::create();
    auto innerLabel = ui::Label::create();
    auto deep = ui::View::create();
    outerLabel->addSubview(innerLabel); // inside a target: not looked into
    box->addSubview(outerLabel);
    box->addSubview(deep);
    auto deepLabel = ui::Label::create();
    deep->addSubview(deepLabel);
    root->addSubview(box);

    std::vector<std::shared_ptr<ui::View>> found;
    // Search runs depth first in subview order and descends into views that are not labels, like
    // deep, but not into a found label, so innerLabel is skipped.
    forEachView<ui::Label>(box, [&](const std::shared_ptr<ui::View>& v) { found.push_back(v); });
    EXPECT_EQ(found, (std::vector<std::shared_ptr<ui::View>> { outerLabel, deepLabel }));
    found.clear();
    forEachView<ui::Label>(outerLabel, [&](const std::shared_ptr<ui::View>& v) { found.push_back(v); });
    EXPECT_EQ(found, (std::vector<std::shared_ptr<ui::View>> { innerLabel })); // the receiver is not tested

    // Removing outerLabel also takes innerLabel with it; deep is no label, so it stays in box.
    removeAllTargetView<ui::Label>();
    EXPECT_EQ(outerLabel->superview(), nullptr);
    EXPECT_EQ(deepLabel->superview(), nullptr);
    EXPECT_EQ(deep->superview(), box);

    box->addGestureRecognizer(ui::TapGestureRecognizer::create());
    box->addGestureRecognizer(ui::TapGestureRecognizer::create());
    // Both recognizers go.
    removeAllGestureRecognizer(box);
    EXPECT_TRUE(box->gestureRecognizers().empty());

    // The hairline: the view itself when thin enough, else the first thin image view depth first.
    auto thin = ui::ImageView::create(gfx::Rect { 0, 0, 10, 1 });
    // A view one point high is thin enough, so the view itself is returned.
    EXPECT_EQ(hairlineImageViewInNavigationBar(thin), thin);
    auto holder = ui::View::create({ 0, 0, 10, 10 });
    auto tall = ui::ImageView::create(gfx::Rect { 0, 0, 10, 5 });
    auto nested = ui::View::create();
    auto first = ui::ImageView::create(gfx::Rect { 0, 0, 10, 0.5 });
    auto later = ui::ImageView::create(gfx::Rect { 0, 0, 10, 0.5 });
    nested->addSubview(first);
    holder->addSubview(tall);
    holder->addSubview(nested);
    holder->addSubview(later);
    // tall, five points high, is skipped; the search is depth first, so first inside nested is
    // found before later, though later is a direct child.
    EXPECT_EQ(hairlineImageViewInNavigationBar(holder), first);
    // A view with no image views gives null.
    EXPECT_EQ(hairlineImageViewInNavigationBar(ui::View::create()), nullptr);

    auto bar = ui::NavigationBar::create();
    // On a navigation bar the search finds the bar's own hairline image view, which hide and show
    // then toggle.
    ASSERT_EQ(hairlineImageViewInNavigationBar(bar), bar->hairlineImageView());
    hideBottomHairline(bar);
    EXPECT_TRUE(bar->hairlineImageView()->isHidden());
    showBottomHairline(bar);
    EXPECT_FALSE(bar->hairlineImageView()->isHidden());
}
