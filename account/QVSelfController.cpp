#include "account/QVSelfController.h"

CM_DEFINE_CLASS(QVSelfController)
