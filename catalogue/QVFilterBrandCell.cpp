/*
 * Builds the brand row of the filter panel in code: a tick image and a two-line title inside the
 * content view. showSelection paints the selected or unselected look, and setSelected keeps that
 * look in step with the base cell's selection state.
 */
#include "catalogue/QVFilterBrandCell.h"

#include "platform/gfx/Image.h"
#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

std::shared_ptr<QVFilterBrandCell> QVFilterBrandCell::create(const std::string& reuseIdentifier)
{
    // The width of 120 is only a starting size: the label's flexible width and the tick's flexible
    // margins let the row follow whatever width the table gives it.
    return View::make<QVFilterBrandCell>({ 0, 0, 120, RowHeight }, reuseIdentifier);
}

void QVFilterBrandCell::didCreate()
{
    ui::TableViewCell::didCreate();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setSeparatorInset({ 0, 0, 0, 0 });
    auto& content = contentView();
    const double width = content->bounds().width();
    const double height = content->bounds().height();

    auto tick = ui::ImageView::create(gfx::Image::named("filterTick"));
    // Centres the tick vertically. With the 44-point row, (44 - 14) / 2 puts it at y 15.
    tick->setFrame({ 8, (height - 14) / 2, 14, 14 });
    tick->setAutoresizingMask(ui::AutoresizingFlexibleTopMargin | ui::AutoresizingFlexibleBottomMargin);
    content->addSubview(tick);
    auto label = ui::Label::create({ 26, 0, width - 30, height });
    label->setFont(F3());
    label->setNumberOfLines(2);
    label->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    content->addSubview(label);
    m_pickerImageView = tick;
    m_titleLab = label;
    // A new row starts unselected: tick hidden, title in C6, background C2.
    showSelection(false);
}

void QVFilterBrandCell::setTitle(std::string title)
{
    m_title = std::move(title);
    if (auto label = titleLab())
        label->setText(m_title);
}

void QVFilterBrandCell::setSelected(bool selected, bool animated)
{
    // The check runs before the base call, while isSelected still reports the old state, so the
    // row is repainted only when the state really changes.
    if (selected != isSelected())
        showSelection(selected);
    ui::TableViewCell::setSelected(selected, animated);
}

void QVFilterBrandCell::showSelection(bool selected)
{
    if (auto tick = pickerImageView())
        tick->setHidden(!selected);
    if (auto label = titleLab())
        label->setTextColor(selected ? C7() : C6());
    contentView()->setBackgroundColor(selected ? gfx::Color(0.96, 0.96, 0.96, 1) : C2());
}
