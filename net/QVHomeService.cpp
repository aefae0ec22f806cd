/*
 * Two GET endpoints for the home page, both sent through the inherited baseGetRequest.
 */
#include "net/QVHomeService.h"

rx::Signal<fnd::Value> QVHomeService::homeData()
{
    return baseGetRequest("/api/promotion/home/list");
}

rx::Signal<fnd::Value> QVHomeService::actRemind()
{
    return baseGetRequest("/api/push/activity/remind");
}
