#pragma once

#include "tests/net/ApiFixture.h"

#include <cstdint>
#include <string>

// API fixture with helpers for catalogue replies.
class CatalogueFixture : public ApiFixture {
protected:
    // A goods object of the search replies.
    static std::string goodsJson(std::int64_t goodsId, const std::string& extra = "")
    {
        std::string object = R"({"goodsId":)" + std::to_string(goodsId) + R"(,"title":"商品)" + std::to_string(goodsId)
            + R"(","price":2.5,"activityId":9,"activityType":"sales_free","activityRemark":"自带说明")";
        if (!extra.empty())
            object += "," + extra;
        return object + "}";
    }
    // A reply whose "goodses" holds `count` goods numbered from `first`.
    static LoopbackServer::Reply page(std::int64_t first, std::int64_t count)
    {
        std::string goodses;
        for (std::int64_t i = 0; i < count; ++i)
            goodses += (i ? "," : "") + goodsJson(first + i);
        return LoopbackServer::Reply::json(R"({"data":{"code":200,"goodses":[)" + goodses + "]}}");
    }
};
