#include "catalogue/ScanBarController.h"

CM_DEFINE_CLASS(ScanBarController)
