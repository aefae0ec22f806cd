/*
 * A category table row that copies its title into the weakly held label, clears that label when it
 * wakes from its nib, and recolours the title and content background only when the selection state
 * changes.
 */
#include "catalogue/QVCategoryTableCell.h"

#include "ui/UIColor+TRBK.h"

CM_DEFINE_CLASS(QVCategoryTableCell)

std::shared_ptr<QVCategoryTableCell> QVCategoryTableCell::create(std::string reuseIdentifier)
{
    return View::make<QVCategoryTableCell>({ 0, 0, 100, 50 }, std::move(reuseIdentifier));
}

void QVCategoryTableCell::setTitle(const std::string& title)
{
    // An equal title returns early, so rebinding a reused row to the same title leaves the label
    // untouched.
    if (title == m_title)
        return;
    m_title = title;
    if (auto label = titleLab())
        label->setText(m_title);
}

void QVCategoryTableCell::awakeFromNib()
{
    setSeparatorInset({ 0, 0, 0, 0 });
    if (auto label = titleLab())
        label->setText(std::string());
}

void QVCategoryTableCell::setSelected(bool selected, bool animated)
{
    // The colours change only on a real change of state, but the base call below runs every time.
    if (selected != isSelected()) {
        if (auto label = titleLab())
            label->setTextColor(selected ? C7() : C6());
        contentView()->setBackgroundColor(selected ? C2() : C0());
    }
    ui::TableViewCell::setSelected(selected, animated);
}
