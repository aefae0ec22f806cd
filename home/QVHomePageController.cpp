#include "home/QVHomePageController.h"

CM_DEFINE_CLASS(QVHomePageController)
