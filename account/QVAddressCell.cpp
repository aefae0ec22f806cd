/*
 * Implements the address-list row. didCreate builds the three labels and the image view once, and
 * layoutSubviews frames them from the content view's current bounds on every layout pass.
 * bindViewModel fills the texts. No frames are set at creation, so the subviews only get their
 * places on the first layout.
 */
#include "account/QVAddressCell.h"

#include "account/QVAddressViewModel.h"

namespace {

constexpr double Margin = 15;
constexpr double ImageSide = 22;

}

std::shared_ptr<QVAddressCell> QVAddressCell::create()
{
    return View::make<QVAddressCell>({ 0, 0, 375, RowHeight });
}

QVAddressCell::QVAddressCell()
    : QVBaseTableViewCell(ui::TableViewCellStyle::Default, ReuseIdentifier)
{
}

void QVAddressCell::didCreate()
{
    QVBaseTableViewCell::didCreate();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto& content = contentView();
    m_contactsLabel = QVIBLabel::create();
    m_contactsLabel->setFontStyle(5);
    m_contactsLabel->setFontColorStyle(6);
    content->addSubview(m_contactsLabel);
    m_telLabel = QVIBLabel::create();
    m_telLabel->setFontStyle(5);
    m_telLabel->setFontColorStyle(6);
    content->addSubview(m_telLabel);
    m_addressLabel = QVIBLabel::create();
    m_addressLabel->setFontStyle(3);
    m_addressLabel->setFontColorStyle(4);
    m_addressLabel->setNumberOfLines(2);
    content->addSubview(m_addressLabel);
    m_accessImageView = ui::ImageView::create();
    m_accessImageView->setContentMode(ui::ContentMode::Center);
    content->addSubview(m_accessImageView);
}

void QVAddressCell::layoutSubviews()
{
    QVBaseTableViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    // The text gets the width left after three margins and the image: for a 375-wide row, 375 - 45
    // - 22 = 308. The first line splits it 45/55, with a 10-point gap between contact and phone.
    const double textWidth = bounds.width() - Margin * 3 - ImageSide;
    m_contactsLabel->setFrame({ Margin, 16, textWidth * 0.45, 24 });
    m_telLabel->setFrame({ Margin + textWidth * 0.45 + 10, 16, textWidth * 0.55 - 10, 24 });
    m_addressLabel->setFrame({ Margin, 46, textWidth, 40 });
    // The image is centred vertically and ends one margin from the right edge.
    m_accessImageView->setFrame({ bounds.width() - Margin - ImageSide, (bounds.height() - ImageSide) / 2, ImageSide, ImageSide });
}

void QVAddressCell::bindViewModel(const std::shared_ptr<QVBaseViewModel>& viewModel)
{
    // A null or non-address view model clears all three labels, so a reused row does not keep its
    // old text.
    auto address = std::dynamic_pointer_cast<QVAddressViewModel>(viewModel);
    m_contactsLabel->setText(address ? address->contacts().value_or("") : "");
    m_telLabel->setText(address ? address->tel().value_or("") : "");
    m_addressLabel->setText(address ? address->address().value_or("") : "");
}
