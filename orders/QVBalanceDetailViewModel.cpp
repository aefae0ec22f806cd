/*
 * Provides the CM_DEFINE_CLASS definition for the day-book entry model declared in its header.
 */
#include "orders/QVBalanceDetailViewModel.h"

CM_DEFINE_CLASS(QVBalanceDetailViewModel)
