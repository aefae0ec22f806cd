/*
 * Builds the product detail scene in code and registers it with the storyboard under "Product" /
 * "QVProductInfoController". The loader creates every view, lays it out with constraints, then
 * hands each view, plus the constraints the controller later changes, to the controller's outlet
 * setters. Those outlets are weak references, so the views stay alive only through the view
 * hierarchy built here. ProductInfoContentView sizes the scrollable page so that it ends a margin
 * below its last block.
 */
#include "catalogue/QVProductInfoScene.h"

#include "catalogue/QVProductInfoController.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Storyboard.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIColor+Utils.h"
#include "ui/UIFont+TRBK.h"

#include <cmath>

namespace {

using ui::LayoutAttribute;

// Layout metrics. Margin is the side inset of each block and the gap below the page's last block.
// RowHeight and RowGap space the supplier, pack-size and validity rows.
constexpr double Margin = 15;
constexpr double RowHeight = 19;
constexpr double RowGap = 17;
constexpr double BottomBarHeight = 49;

// The page's content: a plain view inside the scroll view, as wide as the page, whose height
// (and the page's content size) runs to its last block.
class ProductInfoContentView : public ui::View {
public:
    // Held weakly. The block is already a subview of this view, so the hierarchy keeps it alive.
    void setLastView(const std::shared_ptr<ui::View>& view) { m_last = view; }

    // Makes the content as tall as the last block's bottom plus Margin, rounded up, and gives the
    // page the same content size. For example, a last block ending at 812.3 gives ceil(827.3) =
    // 828. Nothing happens until a last view is set and this view sits directly in a scroll view.
    void layoutSubviews() override
    {
        auto last = m_last.lock();
        auto page = std::dynamic_pointer_cast<ui::ScrollView>(superview());
        if (!last || !page)
            return;
        const double height = std::ceil(last->frame().maxY() + Margin);
        // The frame is reset only when the height really differs. The content size, however, is
        // written on every pass.
        if (frame().height() != height)
            setFrame({ 0, 0, frame().width(), height });
        page->setContentSize({ frame().width(), height });
    }

protected:
    // The protected constructor, with ui::View as a friend, means the view is built through
    // ui::View::make, as the loader does.
    ProductInfoContentView() = default;
    friend class ui::View;

private:
    std::weak_ptr<ui::View> m_last;
};

// Gives the row style (font F3, colour C6) and adds the label to the parent. The default argument
// makes a fresh label on each call. Callers override the colour or font afterwards where a row
// differs.
std::shared_ptr<ui::Label> rowLabel(ui::View& parent, const std::shared_ptr<ui::Label>& label = ui::Label::create())
{
    label->setFont(F3());
    label->setTextColor(C6());
    parent.addSubview(label);
    return label;
}

// The two numbers are style indices passed straight to QVIBLabel. The label is not added to any
// view; callers add it themselves.
std::shared_ptr<QVIBLabel> styledLabel(std::int32_t font, std::int32_t colour)
{
    auto label = QVIBLabel::create();
    label->setFontStyle(font);
    label->setFontColorStyle(colour);
    return label;
}

// The product detail: the page (pictures, the goods' card, the retail-price block and the rows of
// supplier, pack size and validity) over a bottom bar with the stepper and "加入购物车".
void loadProductInfoView(ui::ViewController& controller, ui::View& view)
{
    // A reference dynamic_cast throws std::bad_cast for any other controller type. The scene's
    // factory below only ever creates a QVProductInfoController.
    auto& detail = dynamic_cast<QVProductInfoController&>(controller);
    view.setBackgroundColor(C2());
    // The width is read once at load time. It sets only the starting frames of the square pictures
    // and the multi-line labels; constraints take over from there.
    const double width = view.bounds().width();

    // The page scrolls under the transparent navigation bar with its pictures at the very top:
    // the bar's share is not added to its insets.
    controller.setAutomaticallyAdjustsScrollViewInsets(false);

    // The bottom bar.
    auto bar = ui::View::create();
    // The bar is pinned to the top of the bottom layout guide and is a fixed BottomBarHeight tall.
    bar->setBackgroundColor(C0());
    view.addSubview(bar);
    bar->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ LayoutAttribute::Left, LayoutAttribute::Right }).equalToSuperview();
        m.bottom.equalTo(controller.bottomLayoutGuide(), LayoutAttribute::Top);
        m.height.equalTo(BottomBarHeight);
    });
    auto line = ui::View::create();
    line->setBackgroundColor(C3());
    bar->addSubview(line);
    line->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ LayoutAttribute::Left, LayoutAttribute::Right, LayoutAttribute::Top }).equalToSuperview();
        m.height.equalTo(0.5);
    });
    // The stepper keeps a fixed 110 by 30 size, vertically centred in the bar.
    auto stepper = NumberView::create({ 0, 0, 110, 30 });
    bar->addSubview(stepper);
    stepper->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(Margin);
        m.centerY.equalToSuperview();
        m.size.equalTo(gfx::Size { 110, 30 });
    });
    auto commit = QVIBButton::create();
    commit->setTitle(std::string("加入购物车"));
    commit->titleLabel()->setFont(F5());
    commit->setTitleColor(C0());
    commit->setBackgroundImage(colorToImage(C7()));
    // The disabled state gets its own background colour, so turning the button off changes how it
    // looks.
    commit->setBackgroundImage(colorToImage(C4()), ui::ControlStateDisabled);
    bar->addSubview(commit);
    commit->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ LayoutAttribute::Top, LayoutAttribute::Right, LayoutAttribute::Bottom }).equalToSuperview();
        m.width.equalTo(140);
    });

    // The page.
    auto page = ui::ScrollView::create(view.bounds());
    page->setBackgroundColor(C2());
    page->setAlwaysBounceVertical(true);
    // Index 0 puts the page beneath every other subview of the screen. Its bottom is tied to the
    // bar's top, so the two do not overlap.
    view.insertSubview(page, 0);
    page->makeConstraints([&](ui::ConstraintMaker& m) {
        m.attributes({ LayoutAttribute::Left, LayoutAttribute::Right, LayoutAttribute::Top }).equalToSuperview();
        m.bottom.equalTo(bar, LayoutAttribute::Top);
    });
    // The content view is sized by its autoresizing width and by its own layoutSubviews, not by
    // constraints. It starts at the screen's size until the first layout pass.
    auto content = ui::View::make<ProductInfoContentView>({ 0, 0, width, view.bounds().height() });
    content->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    page->addSubview(content);

    // Pictures: a square strip of pages with the dots at its foot.
    auto container = ui::View::create({ 0, 0, width, width });
    container->setBackgroundColor(C0());
    content->addSubview(container);
    container->makeConstraints([](ui::ConstraintMaker& m) {
        m.attributes({ LayoutAttribute::Left, LayoutAttribute::Right, LayoutAttribute::Top }).equalToSuperview();
        // Height equal to width keeps the picture area square at any width.
        m.height.equalTo(m.width);
    });
    auto strip = ui::ScrollView::create(container->bounds());
    // Paging makes each swipe move one full page, one picture per page. The autoresizing mask
    // keeps the strip filling its container.
    strip->setPagingEnabled(true);
    strip->setShowsHorizontalScrollIndicator(false);
    strip->setShowsVerticalScrollIndicator(false);
    strip->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    container->addSubview(strip);
    auto dots = ui::PageControl::create();
    container->addSubview(dots);
    dots->makeConstraints([](ui::ConstraintMaker& m) {
        m.centerX.equalToSuperview();
        // The dots sit 6 above the foot of the pictures, centred horizontally.
        m.bottom.equalToSuperview().offset(-6);
        m.size.equalTo(gfx::Size { 200, 20 });
    });

    // The goods' card: title and heart, price, list price, description and promotion.
    auto card = ui::View::create();
    card->setBackgroundColor(C0());
    content->addSubview(card);

    auto title = styledLabel(5, 6);
    // The starting width matches the constraints, left Margin and right -60. At a width of 375
    // that gives 300, which leaves room on the right for the heart.
    title->setFrame({ 0, 0, width - Margin - 60, 0 });
    title->setNumberOfLines(2);
    content->addSubview(title);
    title->makeConstraints([&](ui::ConstraintMaker& m) {
        m.top.equalTo(container, LayoutAttribute::Bottom).offset(14);
        m.left.equalToSuperview().offset(Margin);
        m.right.equalToSuperview().offset(-60);
    });

    // The heart's 56 by 52 box sits flush right, 4 below the pictures, while the title starts 14
    // below them.
    auto collect = ui::View::create({ 0, 0, 56, 52 });
    content->addSubview(collect);
    collect->makeConstraints([&](ui::ConstraintMaker& m) {
        m.top.equalTo(container, LayoutAttribute::Bottom).offset(4);
        m.right.equalToSuperview();
        m.size.equalTo(gfx::Size { 56, 52 });
    });
    auto heart = ui::Button::create(ui::ButtonType::Custom, { 0, 0, 56, 52 });
    heart->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    collect->addSubview(heart);
    auto spinner = ui::ActivityIndicatorView::create(ui::ActivityIndicatorView::Style::Gray);
    // Centre (28, 26) is the middle of the 56 by 52 box. The spinner stays hidden until it is
    // shown over the heart.
    spinner->setCenter({ 28, 26 });
    spinner->setHidden(true);
    collect->addSubview(spinner);

    auto yen = styledLabel(4, 7);
    yen->setText("¥");
    content->addSubview(yen);
    auto price = styledLabel(8, 7);
    content->addSubview(price);
    price->makeConstraints([&](ui::ConstraintMaker& m) {
        m.top.equalTo(title, LayoutAttribute::Bottom).offset(8);
        // The extra 11 leaves room for the "¥" sign, which is placed at Margin just to the left.
        m.left.equalToSuperview().offset(Margin + 11);
        m.height.equalTo(30);
    });
    yen->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(Margin);
        // The sign, the unit and the sale unit all end 4 above the price's bottom, so the smaller
        // texts line up along its lower edge.
        m.bottom.equalTo(price, LayoutAttribute::Bottom).offset(-4);
    });
    auto unit = styledLabel(3, 5);
    content->addSubview(unit);
    unit->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(price, LayoutAttribute::Right).offset(4);
        m.bottom.equalTo(price, LayoutAttribute::Bottom).offset(-4);
    });
    auto saleUnit = rowLabel(*content);
    saleUnit->setTextColor(C5());
    saleUnit->makeConstraints([&](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-Margin);
        m.bottom.equalTo(price, LayoutAttribute::Bottom).offset(-4);
    });

    auto original = styledLabel(3, 5);
    content->addSubview(original);
    original->makeConstraints([&](ui::ConstraintMaker& m) {
        m.top.equalTo(price, LayoutAttribute::Bottom).offset(2);
        m.left.equalToSuperview().offset(Margin);
    });
    auto describe = styledLabel(3, 5);
    // Zero lines lets the description wrap to any length. Its starting width, width - 2 * Margin,
    // matches its side constraints.
    describe->setNumberOfLines(0);
    describe->setFrame({ 0, 0, width - 2 * Margin, 0 });
    content->addSubview(describe);
    describe->makeConstraints([&](ui::ConstraintMaker& m) {
        m.top.equalTo(original, LayoutAttribute::Bottom).offset(6);
        m.left.equalToSuperview().offset(Margin);
        m.right.equalToSuperview().offset(-Margin);
    });

    // The promotion: a tinted band behind the type tag and the activity's text.
    auto promotion = ui::View::create();
    promotion->setBackgroundColor(C9());
    promotion->layer()->setCornerRadius(3);
    content->addSubview(promotion);
    auto remark = rowLabel(*content);
    remark->setTextColor(C8());
    remark->setNumberOfLines(0);
    // 64 is the remark's 54 left offset plus its 10 right offset beyond the margins, so the
    // starting width matches its constraints.
    remark->setFrame({ 0, 0, width - 2 * Margin - 64, 0 });
    // Both promotion tops hang from the description's bottom, and the band's bottom follows the
    // remark's bottom. All three are handed to the controller so it can reposition the promotion.
    std::shared_ptr<ui::Constraint> promotionTop, promotionBottom, promotionBkTop;
    remark->makeConstraints([&](ui::ConstraintMaker& m) {
        promotionTop = m.top.equalTo(describe, LayoutAttribute::Bottom).constraint();
        m.left.equalToSuperview().offset(Margin + 54);
        m.right.equalToSuperview().offset(-Margin - 10);
    });
    promotion->makeConstraints([&](ui::ConstraintMaker& m) {
        promotionBkTop = m.top.equalTo(describe, LayoutAttribute::Bottom).constraint();
        m.left.equalToSuperview().offset(Margin);
        m.right.equalToSuperview().offset(-Margin);
        promotionBottom = m.bottom.equalTo(remark, LayoutAttribute::Bottom).constraint();
    });
    // The tag spans Margin+10 to Margin+46 inside the band, with the remark's top and height. That
    // leaves 8 points before the remark at Margin+54.
    auto type = rowLabel(*content);
    type->setFont(F2());
    type->setTextColor(C0());
    type->setBackgroundColor(C7());
    type->setTextAlignment(gfx::TextAlignment::Center);
    type->layer()->setCornerRadius(2);
    type->setClipsToBounds(true);
    type->makeConstraints([&](ui::ConstraintMaker& m) {
        m.top.equalTo(remark, LayoutAttribute::Top);
        m.left.equalToSuperview().offset(Margin + 10);
        m.width.equalTo(36);
        m.height.equalTo(remark, LayoutAttribute::Height);
    });
    // The card ends 12 below the promotion band. Because it was added before the labels, it lies
    // behind them.
    card->makeConstraints([&](ui::ConstraintMaker& m) {
        m.top.equalTo(container, LayoutAttribute::Bottom);
        m.attributes({ LayoutAttribute::Left, LayoutAttribute::Right }).equalToSuperview();
        m.bottom.equalTo(promotion, LayoutAttribute::Bottom).offset(12);
    });

    // The retail-price block.
    auto retail = ui::View::create();
    retail->setBackgroundColor(C0());
    // Clipping means that lowering the height constraint handed to the controller hides the rows
    // that fall outside, instead of letting them spill over.
    retail->setClipsToBounds(true);
    content->addSubview(retail);
    std::shared_ptr<ui::Constraint> retailTop, retailHeight;
    retail->makeConstraints([&](ui::ConstraintMaker& m) {
        retailTop = m.top.equalTo(card, LayoutAttribute::Bottom).offset(10).constraint();
        m.attributes({ LayoutAttribute::Left, LayoutAttribute::Right }).equalToSuperview();
        retailHeight = m.height.equalTo(111).constraint();
    });
    std::shared_ptr<ui::Label> retailRows[3];
    for (int i = 0; i < 3; ++i) {
        retailRows[i] = rowLabel(*retail);
        retailRows[i]->makeConstraints([&](ui::ConstraintMaker& m) {
            // Rows start at 17, 44 and 71 and are 20 high each. The third ends at 91, which leaves
            // 20 inside the block's 111.
            m.top.equalToSuperview().offset(17 + 27 * i);
            m.left.equalToSuperview().offset(Margin);
            m.right.equalToSuperview().offset(-Margin);
            m.height.equalTo(20);
        });
    }
    // The first row, the retail price, is tinted differently from the two rows below it.
    retailRows[0]->setTextColor(C7());

    // The rows of supplier, pack size and validity.
    auto rows = ui::View::create();
    rows->setBackgroundColor(C0());
    rows->setClipsToBounds(true);
    content->addSubview(rows);
    std::shared_ptr<ui::Constraint> validTop, validHeight, packSizeRowTop;
    rows->makeConstraints([&](ui::ConstraintMaker& m) {
        // The block sits 10 below the retail block and is 111 high. Its top and height go to the
        // controller as the validity-period constraints.
        validTop = m.top.equalTo(retail, LayoutAttribute::Bottom).offset(10).constraint();
        m.attributes({ LayoutAttribute::Left, LayoutAttribute::Right }).equalToSuperview();
        validHeight = m.height.equalTo(111).constraint();
    });
    auto agent = rowLabel(*rows);
    agent->makeConstraints([](ui::ConstraintMaker& m) {
        m.top.equalToSuperview().offset(10);
        m.left.equalToSuperview().offset(Margin);
        m.right.equalToSuperview().offset(-Margin);
        m.height.equalTo(RowHeight);
    });
    auto packSizeRow = rowLabel(*rows);
    packSizeRow->makeConstraints([&](ui::ConstraintMaker& m) {
        // This 17-point gap is the one the controller records and gives back after pulling the
        // pack-size row up. Rows run 10 to 29, 46 to 65 and 82 to 101 within the 111-high block.
        packSizeRowTop = m.top.equalTo(agent, LayoutAttribute::Bottom).offset(RowGap).constraint();
        m.left.equalToSuperview().offset(Margin);
        m.right.equalToSuperview().offset(-Margin);
        m.height.equalTo(RowHeight);
    });
    auto beforeDate = rowLabel(*rows);
    beforeDate->makeConstraints([&](ui::ConstraintMaker& m) {
        m.top.equalTo(packSizeRow, LayoutAttribute::Bottom).offset(RowGap);
        m.left.equalToSuperview().offset(Margin);
        m.right.equalToSuperview().offset(-Margin);
        m.height.equalTo(RowHeight);
    });
    // The page's content ends Margin below this block.
    content->setLastView(rows);

    // The setters store weak references, and the views live on as subviews.
    detail.setScrollView(page);
    detail.setProductImageContainer(container);
    detail.setProductImagePageView(strip);
    detail.setPageControl(dots);
    detail.setNumberView(stepper);
    detail.setCommitBtn(commit);
    detail.setCollectView(collect);
    detail.setCollectionBtn(heart);
    detail.setIndicatorView(spinner);
    detail.setTitleLabel(title);
    detail.setPriceLabel(price);
    detail.setOriginalPriceLabel(original);
    detail.setDescribeLabel(describe);
    detail.setUnitLabel(unit);
    detail.setSaleUnitLabel(saleUnit);
    detail.setPromotionTypeLabel(type);
    detail.setPromotionRemarkLabel(remark);
    detail.setRetailPriceLabel(retailRows[0]);
    detail.setGrossProfitLabel(retailRows[1]);
    detail.setProfitMarginLabel(retailRows[2]);
    detail.setAgentNameLabel(agent);
    detail.setPackSizeLabel(packSizeRow);
    detail.setBeforeDateLabel(beforeDate);
    detail.setPromotionView(promotion);
    detail.setRetailView(retail);
    detail.setPackSizeView(rows);
    detail.setPromotionViewTopConstraint(promotionTop);
    detail.setPromotionViewBottomConstraint(promotionBottom);
    detail.setPromotionViewBkTopConstraint(promotionBkTop);
    detail.setRetailPriceTopConstraint(retailTop);
    detail.setRetailPriceHeightConstraint(retailHeight);
    detail.setValidPeriodTopConstraint(validTop);
    detail.setValidPeriodHeightConstraint(validHeight);
    detail.setPackSizeTopConstraint(packSizeRowTop);
}

}

// Ties the scene name to the controller factory and to this loader. The scene can only be
// instantiated by name after this runs.
void registerProductInfoScene()
{
    ui::Storyboard::registerScene("Product", "QVProductInfoController", [] { return QVProductInfoController::create(); },
        loadProductInfoView);
}
