/*
 * Shows a child category row and keeps its look in step with its node's selection. setItem
 * subscribes to the node's isSelected through a single serial binding. A new item or
 * prepareForReuse replaces or drops that subscription, so a reused cell stops reacting to its old
 * node.
 */
#include "catalogue/QVCategoryV2TableCell.h"

#include "ui/UIColor+TRBK.h"

CM_DEFINE_CLASS(QVCategoryV2TableCell)

std::shared_ptr<QVCategoryV2TableCell> QVCategoryV2TableCell::create(std::string reuseIdentifier)
{
    return View::make<QVCategoryV2TableCell>({ 0, 0, 100, 44 }, std::move(reuseIdentifier));
}

void QVCategoryV2TableCell::setItem(std::shared_ptr<QVCategoryV2Object> item)
{
    m_item = std::move(item);
    // With no item, the title is cleared.
    if (auto label = titleLab())
        label->setText(m_item ? m_item->title().value_or(std::string()) : std::string());
    // A null item leaves the cell unbound and drawn unselected.
    if (!m_item) {
        m_selectionBinding->setDisposable(nullptr);
        showSelected(false);
        return;
    }
    std::weak_ptr<QVCategoryV2TableCell> weak = std::static_pointer_cast<QVCategoryV2TableCell>(shared_from_this());
    // The signal gives the current value at once, so the look is right before any change. The weak
    // capture stops the subscription from keeping the cell alive.
    m_selectionBinding->setDisposable(m_item->isSelectedSignal().subscribeNext([weak](bool selected) {
        if (auto self = weak.lock())
            self->showSelected(selected);
    }));
}

void QVCategoryV2TableCell::showSelected(bool selected)
{
    if (auto mark = stateView())
        mark->setHidden(!selected);
    if (auto label = titleLab())
        label->setTextColor(selected ? C7() : C6());
    contentView()->setBackgroundColor(selected ? C2() : C13());
}

void QVCategoryV2TableCell::awakeFromNib()
{
    setSeparatorInset({ 0, 0, 0, 0 });
    if (auto label = titleLab())
        label->setText(m_item ? m_item->title().value_or(std::string()) : std::string());
    if (auto mark = stateView())
        mark->setHidden(true);
}

void QVCategoryV2TableCell::prepareForReuse()
{
    ui::TableViewCell::prepareForReuse();
    // Drops the subscription so a recycled cell ignores its previous node until setItem is called
    // again.
    m_selectionBinding->setDisposable(nullptr);
}
