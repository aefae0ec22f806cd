#pragma once

#include "net/QVBaseService.h"

// The home page's cells and activity reminders.
class QVHomeService : public QVBaseService {
public:
    // GET "/api/promotion/home/list".
    static rx::Signal<fnd::Value> homeData();
    // GET "/api/push/activity/remind".
    static rx::Signal<fnd::Value> actRemind();

    QVHomeService() = delete;
};
