#pragma once

#include "net/QVBaseService.h"

// Unread messages.
class QVMsgService : public QVBaseService {
public:
    // GET "/api/push/remind"; callers read "newMesNum".
    static rx::Signal<fnd::Value> haveNewMsg();

    QVMsgService() = delete;
};
