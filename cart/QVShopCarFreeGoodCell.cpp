/*
 * Shows one free gift of a cart activity in a table cell. create() makes a 375×100 prototype, and
 * didCreate() builds the picture, title and quantity views and keeps only weak references to them.
 * bindViewModel() locks those references, fills the views from a QVShopCarfreeGood, and reads the
 * cell's type and multiple to choose how the quantity is shown. Set type and multiple before
 * binding, or the previous values are used.
 */
#include "cart/QVShopCarFreeGoodCell.h"

#include "platform/foundation/StringUtils.h"
#include "platform/kit/WebImage.h"
#include "platform/ui/ConstraintMaker.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVShopCarFreeGoodCell)

std::shared_ptr<QVShopCarFreeGoodCell> QVShopCarFreeGoodCell::create(std::string reuseIdentifier)
{
    return View::make<QVShopCarFreeGoodCell>({ 0, 0, 375, 100 }, std::move(reuseIdentifier));
}

// The prototype's layout (100 high): an 80-point picture at the left, the title at the top of the
// space right of it and the quantity at its bottom.
void QVShopCarFreeGoodCell::didCreate()
{
    QVBaseTableViewCell::didCreate();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    contentView()->setBackgroundColor(C0());

    auto picture = ui::ImageView::create();
    picture->setContentMode(ui::ContentMode::ScaleAspectFit);
    picture->setClipsToBounds(true);
    picture->layer()->setBorderWidth(0.5);
    picture->layer()->setBorderColor(C3());
    contentView()->addSubview(picture);
    // The picture is centred in the 100-point-high prototype, so it leaves 10 points above and 10
    // below.
    picture->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.centerY.equalToSuperview();
        m.size.equalTo(gfx::Size { 80, 80 });
    });
    // Only a weak reference is kept. The accessors lock it, and bindViewModel does nothing when
    // any of the three comes back empty.
    m_productImageView = picture;

    auto title = ui::Label::create();
    title->setFont(F3());
    title->setTextColor(C6());
    title->setNumberOfLines(2);
    contentView()->addSubview(title);
    title->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(picture, ui::LayoutAttribute::Right).offset(12);
        m.right.equalToSuperview().offset(-15);
        m.top.equalTo(picture, ui::LayoutAttribute::Top);
        // The 40-point title at the picture's top and the 20-point quantity at its bottom leave a
        // 20-point gap inside the 80-point picture height.
        m.height.equalTo(40);
    });
    m_productTitle = title;

    auto amount = ui::Label::create();
    amount->setFont(F3());
    amount->setTextColor(C5());
    contentView()->addSubview(amount);
    amount->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(picture, ui::LayoutAttribute::Right).offset(12);
        m.right.equalToSuperview().offset(-15);
        m.bottom.equalTo(picture, ui::LayoutAttribute::Bottom);
        m.height.equalTo(20);
    });
    m_amountLabel = amount;
}

void QVShopCarFreeGoodCell::bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel)
{
    // Null or any other view model type leaves the cell showing whatever it was last bound to.
    auto good = std::dynamic_pointer_cast<QVShopCarfreeGood>(viewModel);
    auto title = productTitle();
    auto picture = productImageView();
    auto amount = amountLabel();
    if (!good || !title || !picture || !amount)
        return;
    title->setText(fnd::format(TitleFormat, good->title()));
    kit::WebImage::sharedManager().setImageWithURL(picture, good->thumb(), gfx::Image::named(PlaceholderImage));
    if (m_type == QVShopCarActivityViewModel::ChoiceGift) {
        amount->setHidden(true);
        return;
    }
    amount->setHidden(false);
    // With a positive multiple the shown quantity is amount × multiple, printed without decimals:
    // amount 2 and multiple 3 give "x6" followed by the free unit.
    if (m_multiple > 0)
        amount->setText(fnd::format(EarnedAmountFormat, double(good->amount()) * m_multiple, good->freeUnit()));
    else
        amount->setText(fnd::format(AmountFormat, good->amount(), good->freeUnit()));
}
