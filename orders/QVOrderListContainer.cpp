#include "orders/QVOrderListContainer.h"

CM_DEFINE_CLASS(QVOrderListContainer)
