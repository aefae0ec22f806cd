/*
 * Computes an activity row's height on first read and caches it; a stored value of 1 or less
 * counts as not yet computed.
 */
#include "home/QVHomePageCellActivityViewModel.h"

#include "platform/ui/Screen.h"

CM_DEFINE_CLASS(QVHomePageCellActivityViewModel)

double QVHomePageCellActivityViewModel::cellHeight() const
{
    if (m_cellHeight <= 1) {
        double width = ui::Screen::mainScreen().bounds().width();
        // On a 375-point screen with posOffset 10, a top card is 355 × 288 / 600 + 57 + 20 =
        // 247.4.
        double height = (width - 20) * 288 / 600 + FooterHeight;
        if (posType() == Middle || posType() == Bottom)
            height += posOffset();
        else if (posType() == Top || posType() == Single)
            height += 2 * posOffset();
        m_cellHeight = height;
    }
    return m_cellHeight;
}

void QVHomePageCellActivityViewModel::setupDefaultValues()
{
    setPosOffset(10);
}
