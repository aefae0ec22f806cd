/*
 * Builds the spec row in code: one label inset 30 points on a C0 background, showing the text
 * setTitle keeps. The label's flexible size makes it follow the row.
 */
#include "catalogue/QVFilterSeriesCell.h"

#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

std::shared_ptr<QVFilterSeriesCell> QVFilterSeriesCell::create(const std::string& reuseIdentifier)
{
    return View::make<QVFilterSeriesCell>({ 0, 0, 255, RowHeight }, reuseIdentifier);
}

void QVFilterSeriesCell::didCreate()
{
    ui::TableViewCell::didCreate();
    // The separator starts at x 30, lined up with the label's left edge.
    setSeparatorInset({ 0, 30, 0, 0 });
    auto& content = contentView();
    content->setBackgroundColor(C0());
    auto label = ui::Label::create({ 30, 0, content->bounds().width() - 45, content->bounds().height() });
    label->setFont(F2());
    label->setTextColor(C5());
    label->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    content->addSubview(label);
    m_titleLab = label;
}

void QVFilterSeriesCell::setTitle(std::string title)
{
    m_title = std::move(title);
    if (auto label = titleLab())
        label->setText(m_title);
}
