/*
 * Keeps the shortcut grid row's height in step with how many shortcuts it holds.
 */
#include "home/QVHomePageCellShortcutViewModel.h"

CM_DEFINE_CLASS(QVHomePageCellShortcutViewModel)

void QVHomePageCellShortcutViewModel::setContent(Shortcuts content)
{
    // An equal array returns early, so the height stays as it is.
    if (content == m_content)
        return;
    m_content = std::move(content);
    // Four shortcuts give 90; five give 159.
    m_cellHeight = m_content.size() < 5 ? OneRowHeight : TwoRowsHeight;
}

void QVHomePageCellShortcutViewModel::setupDefaultValues()
{
    m_cellHeight = OneRowHeight;
}
