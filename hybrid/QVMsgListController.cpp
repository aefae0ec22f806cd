#include "hybrid/QVMsgListController.h"

CM_DEFINE_CLASS(QVMsgListController)
