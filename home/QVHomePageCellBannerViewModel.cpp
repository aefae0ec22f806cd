/*
 * Only the class-definition macro for the banner carousel row model.
 */
#include "home/QVHomePageCellBannerViewModel.h"

CM_DEFINE_CLASS(QVHomePageCellBannerViewModel)
