/*
 * Gives a home list row a readable name for its position and a one-line description built from its
 * class name, height and position name.
 */
#include "home/QVHomePageCellBaseViewModel.h"

#include "platform/foundation/StringUtils.h"

CM_DEFINE_CLASS(QVHomePageCellBaseViewModel)

std::string QVHomePageCellBaseViewModel::stringPosType() const
{
    switch (m_posType) {
    case Top:
        return "Top";
    case Middle:
        return "Middle";
    case Bottom:
        return "Bottom";
    case Single:
        return "Single";
    default:
        // Any value outside the four positions gives an empty string.
        return {};
    }
}

std::string QVHomePageCellBaseViewModel::description() const
{
    return fnd::format("%@ cellHeight=%@ PosType=%@", className(), cellHeight(), stringPosType());
}
