/*
 * Shows one cart line in a table cell and passes the user's input back. didCreate() builds the
 * select button, the dash lines, the picture with its stamp, the labels and the stepper, all held
 * strongly. bindViewModel() keeps the line's model, sets the stepper in sales-unit steps and fills
 * the labels. A tap on the select button goes to the delegate through a weak self. A stepper
 * change comes back through onNumberChange(), which writes the amount into the model before
 * telling the delegate. The m_binding flag separates those changes from the ones bind makes
 * itself.
 */
#include "cart/QVShopCarProductCell.h"

#include "platform/foundation/StringUtils.h"
#include "platform/gfx/AttributedString.h"
#include "platform/kit/WebImage.h"
#include "platform/ui/ConstraintMaker.h"
#include "ui/QVHelper.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

CM_DEFINE_CLASS(QVShopCarProductCell)

std::shared_ptr<QVShopCarProductCell> QVShopCarProductCell::create(std::string reuseIdentifier)
{
    return View::make<QVShopCarProductCell>({ 0, 0, 375, 157 }, std::move(reuseIdentifier));
}

// The prototype's layout (157 high): the select button at the left with the activity's dash
// lines above and below it, the picture (with the disable stamp over it), and right of the
// picture the title, the gift label, the price with the original price under it, the unit and the
// stepper; the notice under the picture.
void QVShopCarProductCell::didCreate()
{
    QVBaseTableViewCell::didCreate();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto content = contentView();
    content->setBackgroundColor(C0());
    // shared_from_this needs the cell to be owned by a shared_ptr already. The weak copy keeps the
    // button's handler from holding the cell alive.
    std::weak_ptr<QVShopCarProductCell> weak = std::static_pointer_cast<QVShopCarProductCell>(shared_from_this());

    m_selectedBtn = QVIBButton::create();
    m_selectedBtn->setImage(gfx::Image::named("unselected"));
    m_selectedBtn->setImage(gfx::Image::named("selected"), ui::ControlStateSelected);
    content->addSubview(m_selectedBtn);
    m_selectedBtn->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(5);
        m.top.equalToSuperview().offset(40);
        m.size.equalTo(gfx::Size { 30, 30 });
    });
    m_selectedBtn->addTarget(weak, [weak](ui::Control&) {
        // If the cell is gone by the time of the tap, the tap does nothing.
        if (auto self = weak.lock())
            self->onSelectedBtnClicked();
    }, ui::ControlEventTouchUpInside);

    m_topDashLine = QVDashLineView::create();
    content->addSubview(m_topDashLine);
    // The button spans 40 to 70, so the top line runs from 0 to 36 and the bottom line from 74 to
    // the cell's bottom.
    m_topDashLine->makeConstraints([&](ui::ConstraintMaker& m) {
        m.centerX.equalTo(m_selectedBtn, ui::LayoutAttribute::CenterX);
        m.top.equalToSuperview();
        m.bottom.equalTo(m_selectedBtn, ui::LayoutAttribute::Top).offset(-4);
        m.width.equalTo(1);
    });
    m_bottomDashLine = QVDashLineView::create();
    content->addSubview(m_bottomDashLine);
    m_bottomDashLine->makeConstraints([&](ui::ConstraintMaker& m) {
        m.centerX.equalTo(m_selectedBtn, ui::LayoutAttribute::CenterX);
        m.top.equalTo(m_selectedBtn, ui::LayoutAttribute::Bottom).offset(4);
        m.bottom.equalToSuperview();
        m.width.equalTo(1);
    });

    m_productImageView = ui::ImageView::create();
    m_productImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_productImageView->setClipsToBounds(true);
    m_productImageView->layer()->setBorderWidth(0.5);
    m_productImageView->layer()->setBorderColor(C3());
    content->addSubview(m_productImageView);
    m_productImageView->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(40);
        m.top.equalToSuperview().offset(15);
        m.size.equalTo(gfx::Size { 80, 80 });
    });

    m_disableSign = ui::ImageView::create();
    m_disableSign->setImage(gfx::Image::named("Failure"));
    content->addSubview(m_disableSign);
    m_disableSign->makeConstraints([&](ui::ConstraintMaker& m) {
        m.center.equalTo(m_productImageView);
        m.size.equalTo(gfx::Size { 56, 56 });
    });

    m_productLabel = QVIBLabel::create();
    m_productLabel->setFont(F3());
    m_productLabel->setTextColor(C6());
    m_productLabel->setNumberOfLines(2);
    content->addSubview(m_productLabel);
    m_productLabel->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(m_productImageView, ui::LayoutAttribute::Right).offset(10);
        m.right.equalToSuperview().offset(-15);
        m.top.equalToSuperview().offset(13);
        m.height.equalTo(40);
    });

    m_giftLabel = ui::Label::create();
    m_giftLabel->setFont(F2());
    m_giftLabel->setTextColor(C7());
    content->addSubview(m_giftLabel);
    m_giftLabel->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(m_productLabel, ui::LayoutAttribute::Left);
        m.right.equalToSuperview().offset(-15);
        m.top.equalToSuperview().offset(55);
        m.height.equalTo(18);
    });

    // The currency sign is part of the row's layout; the price label holds the number alone.
    auto yen = ui::Label::create();
    yen->setFont(F2());
    yen->setTextColor(C7());
    yen->setText("￥");
    content->addSubview(yen);
    yen->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(m_productLabel, ui::LayoutAttribute::Left);
        m.top.equalToSuperview().offset(78);
        m.width.equalTo(12);
        m.height.equalTo(18);
    });

    m_priceLabel = QVIBLabel::create();
    m_priceLabel->setFont(F4());
    m_priceLabel->setTextColor(C7());
    content->addSubview(m_priceLabel);
    m_priceLabel->makeConstraints([&](ui::ConstraintMaker& m) {
        // The price is chained to the currency sign's right edge, 2 points higher so that the
        // larger F4 number lines up with the sign.
        m.left.equalTo(yen, ui::LayoutAttribute::Right);
        m.top.equalToSuperview().offset(76);
        m.width.equalTo(120);
        m.height.equalTo(20);
    });

    m_unitLabel = ui::Label::create();
    m_unitLabel->setFont(F2());
    m_unitLabel->setTextColor(C5());
    m_unitLabel->setTextAlignment(gfx::TextAlignment::Right);
    content->addSubview(m_unitLabel);
    m_unitLabel->makeConstraints([](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-15);
        m.top.equalToSuperview().offset(76);
        m.width.equalTo(100);
        m.height.equalTo(20);
    });

    m_originalPriceLabel = ui::Label::create();
    m_originalPriceLabel->setFont(F2());
    m_originalPriceLabel->setTextColor(C5());
    content->addSubview(m_originalPriceLabel);
    m_originalPriceLabel->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(m_productLabel, ui::LayoutAttribute::Left);
        m.top.equalToSuperview().offset(97);
        m.width.equalTo(110);
        m.height.equalTo(16);
    });

    m_numberView = NumberView::create({ 0, 0, 110, 30 });
    content->addSubview(m_numberView);
    m_numberView->makeConstraints([](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-15);
        m.top.equalToSuperview().offset(104);
        m.size.equalTo(gfx::Size { 110, 30 });
    });

    m_noticeLabel = ui::Label::create();
    m_noticeLabel->setFont(F2());
    m_noticeLabel->setTextColor(C7());
    content->addSubview(m_noticeLabel);
    m_noticeLabel->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(m_productImageView, ui::LayoutAttribute::Left);
        m.top.equalToSuperview().offset(120);
        // The notice ends 8 points before the stepper, so a long notice cannot run under it.
        m.right.equalTo(m_numberView, ui::LayoutAttribute::Left).offset(-8);
        m.height.equalTo(18);
    });
}

std::int32_t QVShopCarProductCell::stepOf(const QVShopCarProductViewModel& product)
{
    // A sales factor below 1 counts as 1, so division by the step never sees 0. Example: 0 gives
    // 1, 6 gives 6.
    return product.salesUnitFactor() < 1 ? 1 : product.salesUnitFactor();
}

void QVShopCarProductCell::bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel)
{
    m_viewModel = std::dynamic_pointer_cast<QVShopCarProductViewModel>(viewModel);
    if (!m_viewModel)
        return;
    auto& product = *m_viewModel;
    // The stepper tells its delegate about numbers set here too; those are not the operator's.
    m_binding = true;
    const std::int64_t step = stepOf(product);
    const std::int64_t amount = product.amount();
    m_numberView->setMinAddNum(1);
    m_numberView->setMaxNumber(MaxSteps);
    m_numberView->setMinNumber(1);
    m_numberView->setDelegate(std::static_pointer_cast<QVShopCarProductCell>(shared_from_this()));
    // Positive amounts round up to whole steps: 7 with step 6 gives (7 + 5) / 6 = 2, and 12 gives
    // 2. Zero and negative amounts truncate toward zero: -7 gives -1.
    m_numberView->setNumber(amount > 0 ? (amount + step - 1) / step : amount / step);
    m_binding = false;

    m_priceLabel->setText(QVHelper::stringDecimalNum(product.price()));
    // An empty sales unit shows DefaultUnit.
    m_unitLabel->setText(fnd::format(UnitFormat, product.salesUnitFactor(), product.salesUnit().empty() ? std::string(DefaultUnit) : product.salesUnit()));
    const bool invalid = product.invalid();
    m_noticeLabel->setHidden(!invalid);
    m_productLabel->setText(product.title());
    m_disableSign->setHidden(!invalid);
    if (invalid)
        m_noticeLabel->setText(product.status() == "disable" ? DisableNotice : InvalidActivityNotice);
    m_originalPriceLabel->setHidden(!product.onSale());
    gfx::TextAttributes struck;
    struck.font = F2();
    struck.color = C5();
    struck.strikethrough = true;
    // Off sale, the text is emptied as well as hidden, so a reused cell keeps no old struck price.
    m_originalPriceLabel->setAttributedText(
        gfx::AttributedString(product.onSale() ? fnd::format(OriginalPriceFormat, QVHelper::stringDecimalNum(product.originalPrice())) : std::string(), struck));
    kit::WebImage::sharedManager().setImageWithURL(m_productImageView, product.thumb(), gfx::Image::named(PlaceholderImage));
}

void QVShopCarProductCell::onSelectedBtnClicked()
{
    auto self = std::static_pointer_cast<QVShopCarProductCell>(shared_from_this());
    // With no delegate, the tap is dropped.
    if (auto delegate = m_delegate.lock())
        delegate->handleSelectedBtn(self);
}

void QVShopCarProductCell::onNumberChange(std::int64_t number)
{
    // Changes are ignored during bind and before any line has been bound.
    if (m_binding || !m_viewModel)
        return;
    auto self = std::static_pointer_cast<QVShopCarProductCell>(shared_from_this());
    const std::int64_t amount = number * stepOf(*m_viewModel);
    // Steps go back to units: 2 × 6 gives 12. The product is taken in 64 bits, then clamped to the
    // int32 range.
    m_viewModel->setAmount(amount > INT32_MAX ? INT32_MAX : amount < INT32_MIN ? INT32_MIN : std::int32_t(amount));
    if (auto delegate = m_delegate.lock())
        delegate->handleNumber(m_viewModel);
}
