#pragma once

#include "net/QVBaseService.h"

#include <cstdint>

// Promotion activities and banners.
class QVPromoteService : public QVBaseService {
public:
    // GET "/api/promotion/act/activities".
    static rx::Signal<fnd::Value> promoteActivities();
    // GET "/api/promotion/act/<activity id>".
    static rx::Signal<fnd::Value> promoteActivity(std::int64_t activityId);
    // GET "/api/banner/list".
    static rx::Signal<fnd::Value> bannerListSignal();

    QVPromoteService() = delete;
};
