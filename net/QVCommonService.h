#pragma once

#include "net/QVBaseService.h"

// Areas of the store's address (province, city, district).
class QVCommonService : public QVBaseService {
public:
    // GET "/api/store/area/<level>/<parent area id>"; callers read "areaList".
    static rx::Signal<fnd::Value> fetchAreaWithLevel(const fnd::Value& level, const fnd::Value& areaId);

    QVCommonService() = delete;
};
