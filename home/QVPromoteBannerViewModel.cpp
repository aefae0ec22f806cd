/*
 * Holds only the class definition for the promotion banner view model.
 */
#include "home/QVPromoteBannerViewModel.h"

CM_DEFINE_CLASS(QVPromoteBannerViewModel)
