/*
 * Both category requests are plain GETs without parameters, made through the base helper.
 */
#include "net/QVCategoryService.h"

rx::Signal<fnd::Value> QVCategoryService::categorySignal()
{
    return baseGetRequest("/api/area/category");
}

rx::Signal<fnd::Value> QVCategoryService::categoryV2()
{
    return baseGetRequest("/api/v2/category");
}
