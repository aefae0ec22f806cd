#include "account/QVRegisterPasswdController.h"

CM_DEFINE_CLASS(QVRegisterPasswdController)
