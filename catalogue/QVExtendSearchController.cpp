#include "catalogue/QVExtendSearchController.h"

CM_DEFINE_CLASS(QVExtendSearchController)
