#include "cart/QVShopCarController.h"

CM_DEFINE_CLASS(QVShopCarController)
