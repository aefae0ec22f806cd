#include "account/QVShopInfoController.h"

CM_DEFINE_CLASS(QVShopInfoController)
