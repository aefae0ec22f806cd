#pragma once

#include "net/QVBaseService.h"

// The category trees of both category pages.
class QVCategoryService : public QVBaseService {
public:
    // GET "/api/area/category" (first design).
    static rx::Signal<fnd::Value> categorySignal();
    // GET "/api/v2/category" (second design).
    static rx::Signal<fnd::Value> categoryV2();

    QVCategoryService() = delete;
};
