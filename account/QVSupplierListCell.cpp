/*
 * Builds the supplier row's two labels and fills them from one supplier entry. Each setter stores
 * its optional text first and then, while the label still exists, shows it, with nil shown as an
 * empty text.
 */
#include "account/QVSupplierListCell.h"

#include "ui/QVIBLabel.h"

std::shared_ptr<QVSupplierListCell> QVSupplierListCell::create(const std::string& reuseIdentifier)
{
    // The 375-point width only seeds the frame; the labels' flexible-width masks follow the real
    // cell width.
    return View::make<QVSupplierListCell>({ 0, 0, 375, RowHeight }, reuseIdentifier);
}

void QVSupplierListCell::didCreate()
{
    QVBaseTableViewCell::didCreate();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto& content = contentView();
    const double width = content->bounds().width();

    // The title sits at y 14 and the date at y 38 (14 + 22 + 2), both inset 15 on each side, so a
    // 375-wide content gives them 345 points.
    auto title = QVIBLabel::create({ 15, 14, width - 30, 22 });
    title->setFontStyle(5);
    title->setFontColorStyle(6);
    title->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    content->addSubview(title);
    auto date = QVIBLabel::create({ 15, 38, width - 30, 17 });
    date->setFontStyle(2);
    date->setFontColorStyle(5);
    date->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    content->addSubview(date);
    m_titleLab = title;
    m_dateLab = date;
}

void QVSupplierListCell::setTitle(std::optional<std::string> title)
{
    m_title = std::move(title);
    if (auto label = titleLab())
        label->setText(m_title.value_or(""));
}

void QVSupplierListCell::setDate(std::optional<std::string> date)
{
    m_date = std::move(date);
    if (auto label = dateLab())
        label->setText(m_date.value_or(""));
}

namespace {

// A number shows as its text; anything neither text nor a number gives nil, which blanks the
// label.
std::optional<std::string> shownText(const fnd::Value& value)
{
    if (value.isString() || value.isNumber())
        return value.stringValue();
    return std::nullopt;
}

}

void QVSupplierListCell::setupCellData(const fnd::Value& supplier)
{
    setTitle(shownText(supplier["title"]));
    setDate(shownText(supplier["lastUpdateDate"]));
}
