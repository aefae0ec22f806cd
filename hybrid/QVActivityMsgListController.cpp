#include "hybrid/QVActivityMsgListController.h"

CM_DEFINE_CLASS(QVActivityMsgListController)
