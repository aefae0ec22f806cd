/*
 * Emits the class definition that goes with the header's CM_PROPERTIES declaration.
 */
#include "home/QVHomePageBannerViewModel.h"

CM_DEFINE_CLASS(QVHomePageBannerViewModel)
