#include "account/QVRegisterMobileController.h"

CM_DEFINE_CLASS(QVRegisterMobileController)
