#include "account/QVRegisterViewModel.h"

CM_DEFINE_CLASS(QVRegisterViewModel)
