#include "orders/QVBalanceController.h"

CM_DEFINE_CLASS(QVBalanceController)
