/*
 * Builds and drives one row of the gift chooser. didCreate lays out the picture, title, stepper
 * and unit once per cell. bindViewModel fills them from a QVOrderFreeProductViewModel, makes the
 * cell the stepper's delegate and loads the thumbnail. When the stepper reports a number,
 * onNumberChange clamps it, writes it into the model, and tells the cell's own delegate only if
 * the amount differs from before, passing the old amount.
 */
#include "cart/QVSelectGiftCell.h"

#include "platform/foundation/StringUtils.h"
#include "platform/kit/WebImage.h"
#include "platform/ui/ConstraintMaker.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

#include <climits>

CM_DEFINE_CLASS(QVSelectGiftCell)

std::shared_ptr<QVSelectGiftCell> QVSelectGiftCell::create(std::string reuseIdentifier)
{
    return View::make<QVSelectGiftCell>({ 0, 0, 375, 100 }, std::move(reuseIdentifier));
}

// The prototype's layout (100 high): an 80-point picture at the left; right of it the title at
// the top, the unit and the stepper at the bottom.
void QVSelectGiftCell::didCreate()
{
    QVBaseTableViewCell::didCreate();
    // Taps do not highlight the row, because the amount changes only through the stepper.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto content = contentView();
    content->setBackgroundColor(C0());

    m_productView = ui::ImageView::create();
    m_productView->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_productView->setClipsToBounds(true);
    m_productView->layer()->setBorderWidth(0.5);
    m_productView->layer()->setBorderColor(C3());
    content->addSubview(m_productView);
    m_productView->makeConstraints([](ui::ConstraintMaker& m) {
        m.left.equalToSuperview().offset(15);
        m.centerY.equalToSuperview();
        m.size.equalTo(gfx::Size { 80, 80 });
    });

    m_productTitleLabel = ui::Label::create();
    m_productTitleLabel->setFont(F3());
    m_productTitleLabel->setTextColor(C6());
    m_productTitleLabel->setNumberOfLines(2);
    content->addSubview(m_productTitleLabel);
    // Two lines of title, fixed at 40 high and top-aligned with the picture.
    m_productTitleLabel->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(m_productView, ui::LayoutAttribute::Right).offset(12);
        m.right.equalToSuperview().offset(-15);
        m.top.equalTo(m_productView, ui::LayoutAttribute::Top);
        m.height.equalTo(40);
    });

    m_numberView = NumberView::create({ 0, 0, 110, 30 });
    content->addSubview(m_numberView);
    // The stepper is 110 by 30, right-aligned, and its bottom lines up with the picture's bottom.
    m_numberView->makeConstraints([&](ui::ConstraintMaker& m) {
        m.right.equalToSuperview().offset(-15);
        m.bottom.equalTo(m_productView, ui::LayoutAttribute::Bottom);
        m.size.equalTo(gfx::Size { 110, 30 });
    });

    m_unitLable = ui::Label::create();
    m_unitLable->setFont(F2());
    m_unitLable->setTextColor(C5());
    content->addSubview(m_unitLable);
    // The unit is added after the stepper so it can be tied to it. On a 375-point row it spans
    // from 107 to 242 and is centred on the stepper.
    m_unitLable->makeConstraints([&](ui::ConstraintMaker& m) {
        m.left.equalTo(m_productView, ui::LayoutAttribute::Right).offset(12);
        m.right.equalTo(m_numberView, ui::LayoutAttribute::Left).offset(-8);
        m.centerY.equalTo(m_numberView, ui::LayoutAttribute::CenterY);
        m.height.equalTo(20);
    });
}

void QVSelectGiftCell::bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel)
{
    // Any other kind of model leaves m_viewModel null, and then onNumberChange does nothing.
    m_viewModel = std::dynamic_pointer_cast<QVOrderFreeProductViewModel>(viewModel);
    if (!m_viewModel)
        return;
    // A missing title is formatted as an empty string, so the row still shows the gift tag.
    m_productTitleLabel->setText(fnd::format(TitleFormat, m_viewModel->title().value_or(std::string())));
    m_unitLable->setText(m_viewModel->freeUnit().value_or(std::string()));
    // The delegate goes first: the number set here equals the amount, so nothing is reported.
    m_numberView->setDelegate(std::static_pointer_cast<QVSelectGiftCell>(shared_from_this()));
    // The floor of 0 lets the user choose none of this gift.
    m_numberView->setMinNumber(0);
    m_numberView->setNumber(m_viewModel->selectedAmount());
    // The placeholder shows until the thumbnail loads. A missing thumb gives an empty URL.
    kit::WebImage::sharedManager().setImageWithURL(m_productView, m_viewModel->thumb().value_or(std::string()),
        gfx::Image::named(PlaceholderImage));
}

void QVSelectGiftCell::onNumberChange(std::int64_t number)
{
    if (!m_viewModel)
        return;
    // A strong pointer to this cell, handed to the delegate as the row that changed.
    auto self = std::static_pointer_cast<QVSelectGiftCell>(shared_from_this());
    const std::int32_t old = m_viewModel->selectedAmount();
    // The stepper's 64-bit value is clamped to the model's range. For example, -3 becomes 0, and
    // 3000000000 becomes INT32_MAX.
    const std::int32_t now = number > INT32_MAX ? INT32_MAX : number < 0 ? 0 : std::int32_t(number);
    // The value is stored even when unchanged. Only the report below depends on a change.
    m_viewModel->setSelectedAmount(now);
    if (now == old)
        return;
    // If the delegate has gone, the change is still kept in the model but reported to no one.
    if (auto delegate = m_delegate.lock())
        delegate->handleNumber(self, old);
}
