/*
 * Builds a brand row in code: a centred two-line title and a half-point line at the right edge.
 * The selected look is repainted only when the selection state actually changes.
 */
#include "catalogue/QVFavoritesLeftTableCell.h"

#include "ui/UIColor+TRBK.h"
#include "ui/UIFont+TRBK.h"

std::shared_ptr<QVFavoritesLeftTableCell> QVFavoritesLeftTableCell::create(const std::string& reuseIdentifier)
{
    // The row starts at 90 by 50 points; the label and edge line are sized from these bounds and
    // follow later resizes through their autoresizing masks.
    auto cell = View::make<QVFavoritesLeftTableCell>({ 0, 0, 90, RowHeight }, reuseIdentifier);
    cell->awakeFromNib();
    return cell;
}

void QVFavoritesLeftTableCell::didCreate()
{
    ui::TableViewCell::didCreate();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto& content = contentView();
    const double width = content->bounds().width();
    const double height = content->bounds().height();

    // Inset 6 points on each side, so a 90-point row leaves a 78-point title width.
    auto label = ui::Label::create({ 6, 0, width - 12, height });
    label->setFont(F3());
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setNumberOfLines(2);
    label->setText("Label");
    label->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    content->addSubview(label);
    auto edge = ui::View::create({ width - 0.5, 0, 0.5, height });
    // A flexible left margin keeps the 0.5-point line pinned to the right edge as the row widens.
    edge->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleHeight);
    content->addSubview(edge);
    m_titleLab = label;
    m_edgeLine = edge;
    // Paints the unselected look right away, since setSelected repaints only on a change.
    showSelection(false);
}

void QVFavoritesLeftTableCell::awakeFromNib()
{
    if (auto label = titleLab())
        label->setText("");
    setSeparatorInset({ 0, 0, 0, 0 });
}

void QVFavoritesLeftTableCell::setTitle(std::string title)
{
    // Skips equal titles; note that m_title starts empty, which is why awakeFromNib clears the
    // placeholder label text directly.
    if (title == m_title)
        return;
    m_title = std::move(title);
    if (auto label = titleLab())
        label->setText(m_title);
}

void QVFavoritesLeftTableCell::setSelected(bool selected, bool animated)
{
    // Compared before the base call, because the base call updates isSelected.
    if (selected != isSelected())
        showSelection(selected);
    ui::TableViewCell::setSelected(selected, animated);
}

void QVFavoritesLeftTableCell::showSelection(bool selected)
{
    if (auto label = titleLab())
        label->setTextColor(selected ? C7() : C6());
    // Selected, the edge line takes the background's colour and blends into the row.
    contentView()->setBackgroundColor(selected ? C2() : C0());
    if (auto edge = edgeLine())
        edge->setBackgroundColor(selected ? C2() : C4());
}
