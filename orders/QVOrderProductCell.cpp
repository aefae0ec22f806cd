/*
 * Lays out a table cell for one bill line and fills it from a QVOrderDetailViewModel. create()
 * builds the cell 375 wide and Height high. didCreate() adds a picture, a title, a price and an
 * amount under contentView, places them with constraints and keeps weak references to them.
 * bindViewModel() writes a line's values into those subviews each time the cell is bound. Any
 * other kind of view model leaves the cell untouched.
 */
#include "orders/QVOrderProductCell.h"

#include "platform/foundation/StringUtils.h"
#include "platform/kit/WebImage.h"
#include "platform/ui/ConstraintMaker.h"
#include "ui/QVHelper.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVOrderProductCell)

std::shared_ptr<QVOrderProductCell> QVOrderProductCell::create(std::string reuseIdentifier)
{
    return View::make<QVOrderProductCell>({ 0, 0, 375, Height }, std::move(reuseIdentifier));
}

// The prototype's layout: the picture on the left, the title beside it, the price below the
// title and the amount at the right.
void QVOrderProductCell::didCreate()
{
    QVBaseTableViewCell::didCreate();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto& content = *contentView();
    content.setBackgroundColor(C0());
    auto picture = ui::ImageView::create(gfx::Image::named("ProductListPlaceholder"));
    picture->setContentMode(ui::ContentMode::ScaleAspectFit);
    content.addSubview(picture);
    picture->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.centerY.equalToSuperview();
        m.width.equalTo(65);
        m.height.equalTo(65);
    });
    auto title = ui::Label::create();
    title->setFont(F3());
    title->setTextColor(C6());
    title->setNumberOfLines(2);
    content.addSubview(title);
    title->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(picture, ui::LayoutAttribute::Right).offset(12);
        m.right.equalToSuperview().offset(-15);
        m.top.equalToSuperview().offset(12);
    });
    auto price = ui::Label::create();
    price->setFont(F3());
    price->setTextColor(C7());
    content.addSubview(price);
    price->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(picture, ui::LayoutAttribute::Right).offset(12);
        m.bottom.equalToSuperview().offset(-12);
    });
    auto amount = ui::Label::create();
    amount->setFont(F3());
    amount->setTextColor(C5());
    amount->setTextAlignment(gfx::TextAlignment::Right);
    content.addSubview(amount);
    amount->makeConstraints([](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-15);
        m.bottom.equalToSuperview().offset(-12);
    });
    // The outlets are weak and the view tree owns the subviews, so each getter can return null
    // once a subview is gone; bindViewModel checks every one.
    m_productImageView = picture;
    m_productTitleLabel = title;
    m_productPriceLabel = price;
    m_amountLabel = amount;
}

void QVOrderProductCell::bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel)
{
    // A view model of another type returns early, which leaves the text of the previous binding in
    // place.
    auto line = std::dynamic_pointer_cast<QVOrderDetailViewModel>(viewModel);
    if (!line)
        return;
    auto name = line->title().value_or(std::string());
    std::string title = name;
    if (auto price = productPriceLabel()) {
        // A gift hides the price label without clearing it, so its old text stays but is not
        // shown.
        price->setHidden(line->isFree());
        if (!line->isFree())
            price->setText(fnd::format("￥%@", QVHelper::stringDecimalNum(line->price())));
    }
    // For a gift named "Milk", the title becomes "[赠品]Milk"; other lines show the bare name, or an
    // empty title when title is absent.
    if (line->isFree())
        title = fnd::format("[赠品]%@", name);
    if (auto l = productTitleLabel())
        l->setText(title);
    auto unit = line->salesUnit().value_or(std::string());
    // The amount is formatted by QVHelper::stringDecimalNum after an "x". It is followed by
    // salesUnit, or by "件" when salesUnit is absent or empty.
    if (auto l = amountLabel())
        l->setText(fnd::format("x%@%@", QVHelper::stringDecimalNum(line->dAmount()), unit.empty() ? std::string("件") : unit));
    if (auto picture = productImageView())
        kit::WebImage::sharedManager().setImageWithURL(picture, line->thumb().value_or(std::string()), gfx::Image::named("ProductListPlaceholder"));
}
