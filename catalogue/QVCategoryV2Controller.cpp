#include "catalogue/QVCategoryV2Controller.h"

CM_DEFINE_CLASS(QVCategoryV2Controller)
