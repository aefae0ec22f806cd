/*
 * Keeps the remark text in m_tips and writes it into the weakly held label both when the text
 * changes and when the label is connected, so it does not matter whether the nib connects the
 * outlet before or after the controller sets the tips.
 */
#include "catalogue/QVProductListHeaderView.h"

#include "platform/ui/Nib.h"

CM_DEFINE_CLASS(QVProductListHeaderView)

std::shared_ptr<QVProductListHeaderView> QVProductListHeaderView::create(std::string reuseIdentifier)
{
    return View::make<QVProductListHeaderView>(gfx::Rect { 0, 0, 375, 30 }, std::move(reuseIdentifier));
}

std::shared_ptr<QVProductListHeaderView> QVProductListHeaderView::loadFromNib()
{
    auto nib = ui::Nib::nibWithName(NibName);
    if (!nib)
        return nullptr;
    for (auto& object : nib->instantiateWithOwner())
        if (auto header = std::dynamic_pointer_cast<QVProductListHeaderView>(object))
            return header;
    return nullptr;
}

void QVProductListHeaderView::setTips(const std::string& tips)
{
    // The same text again changes nothing.
    if (tips == m_tips)
        return;
    m_tips = tips;
    if (auto label = tipsLab())
        label->setText(m_tips);
}

void QVProductListHeaderView::setTipsLab(const std::shared_ptr<ui::Label>& label)
{
    m_tipsLab = label;
    if (label)
        label->setText(m_tips);
}
