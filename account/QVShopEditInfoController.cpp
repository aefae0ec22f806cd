#include "account/QVShopEditInfoController.h"

CM_DEFINE_CLASS(QVShopEditInfoController)
