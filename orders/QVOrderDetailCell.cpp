/*
 * Builds and fills the goods-list row. didCreate makes the picture and the labels once and pins
 * them to the picture's edges. bindViewModel then writes one bill line into them on each bind,
 * setting only text, hidden state and the image.
 */
#include "orders/QVOrderDetailCell.h"

#include "platform/foundation/StringUtils.h"
#include "platform/kit/WebImage.h"
#include "platform/ui/ConstraintMaker.h"
#include "ui/QVHelper.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVOrderDetailCell)

std::shared_ptr<QVOrderDetailCell> QVOrderDetailCell::create(std::string reuseIdentifier)
{
    // Created at 375 by 100, the size the layout below assumes.
    return View::make<QVOrderDetailCell>({ 0, 0, 375, 100 }, std::move(reuseIdentifier));
}

// The prototype's layout (100 high): an 80-point picture at the left, the title at the top right
// of it, the price and the quantity at its bottom.
void QVOrderDetailCell::didCreate()
{
    QVBaseTableViewCell::didCreate();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto content = contentView();
    content->setBackgroundColor(C0());

    m_productImageView = ui::ImageView::create();
    m_productImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_productImageView->setClipsToBounds(true);
    m_productImageView->layer()->setBorderWidth(0.5);
    m_productImageView->layer()->setBorderColor(C3());
    content->addSubview(m_productImageView);
    // An 80-point picture centred in a 100-high cell leaves 10 points above and below.
    m_productImageView->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.centerY.equalToSuperview();
        m.size.equalTo(gfx::Size { 80, 80 });
    });

    m_productTitleLabel = ui::Label::create();
    m_productTitleLabel->setFont(F3());
    m_productTitleLabel->setTextColor(C6());
    m_productTitleLabel->setNumberOfLines(2);
    content->addSubview(m_productTitleLabel);
    // The title takes the picture's top 40 points for two lines, and price and quantity take its
    // bottom 20, so they cannot overlap (40 + 20 ≤ 80).
    m_productTitleLabel->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(m_productImageView, ui::LayoutAttribute::Right).offset(12);
        m.right.equalToSuperview().offset(-15);
        m.top.equalTo(m_productImageView, ui::LayoutAttribute::Top);
        m.height.equalTo(40);
    });

    m_moneyUnitLabel = ui::Label::create();
    content->addSubview(m_moneyUnitLabel);

    m_priceLabel = ui::Label::create();
    m_priceLabel->setFont(F3());
    m_priceLabel->setTextColor(C7());
    content->addSubview(m_priceLabel);
    // On a 375-wide cell the price spans 15+80+12 = 107 to 247 and the quantity 375-15-110 = 250
    // to 360, leaving 3 points between them.
    m_priceLabel->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(m_productImageView, ui::LayoutAttribute::Right).offset(12);
        m.bottom.equalTo(m_productImageView, ui::LayoutAttribute::Bottom);
        m.width.equalTo(140);
        m.height.equalTo(20);
    });

    m_amountLabel = ui::Label::create();
    m_amountLabel->setFont(F3());
    m_amountLabel->setTextColor(C5());
    m_amountLabel->setTextAlignment(gfx::TextAlignment::Right);
    content->addSubview(m_amountLabel);
    m_amountLabel->makeConstraints([&](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-15);
        m.bottom.equalTo(m_productImageView, ui::LayoutAttribute::Bottom);
        m.width.equalTo(110);
        m.height.equalTo(20);
    });
}

void QVOrderDetailCell::bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel)
{
    // Any other view model leaves the cell as it was, still showing the previous row.
    auto line = std::dynamic_pointer_cast<QVOrderDetailViewModel>(viewModel);
    if (!line)
        return;
    // A missing title shows as empty text, or as the gift prefix alone for a gift.
    const std::string title = line->title().value_or(std::string());
    // A gift hides the price; the else branch unhides it because a reused cell may have hidden it
    // for an earlier gift.
    if (line->isFree()) {
        m_productTitleLabel->setText(fnd::format(GiftTitleFormat, title));
        m_priceLabel->setHidden(true);
    } else {
        m_productTitleLabel->setText(title);
        m_priceLabel->setHidden(false);
        m_priceLabel->setText(fnd::format(PriceFormat, QVHelper::stringDecimalNum(line->price())));
    }
    // The amount is converted to double and formatted by stringDecimalNum, then followed by the
    // sales unit, which is empty when missing.
    m_amountLabel->setText(fnd::format(AmountFormat, QVHelper::stringDecimalNum(double(line->amount())), line->salesUnit().value_or(std::string())));
    // A missing thumbnail becomes an empty URL; the placeholder image is handed over for the image
    // view to show.
    kit::WebImage::sharedManager().setImageWithURL(m_productImageView, line->thumb().value_or(std::string()), gfx::Image::named(PlaceholderImage));
}
