#pragma once

#include "net/QVBaseService.h"

#include <cstdint>
#include <string>

// Errors of local input (code 0: an empty search text).
inline constexpr const char* kQVLocalDomain = "kQVLocalDomain";

// Filter lists and goods searches. The parameters dictionaries of the searches ("offset",
// "limit", "wd", "brand", "series", "spec", "onlyCode") are built by the search model and sent
// unchanged in the query string.
class QVSearchService : public QVBaseService {
public:
    // GET "/api/filter/promotion/<activity id>".
    static rx::Signal<fnd::Value> filterListWithActId(std::int64_t activityId);
    // GET "/api/filter/search/<text>" (the text as given).
    static rx::Signal<fnd::Value> filterListWithSearch(const std::string& text);
    // GET "/api/filter/category/<category id>/brand/<brand>".
    static rx::Signal<fnd::Value> filterListWithCategory(std::int64_t categoryId, const fnd::Value& brand);
    // GET "/api/goods/search/<activity id>/<trimmed "wd">" when "wd" holds more than spaces
    // (ideographic and no-break ones included) and tabs, else "/api/goods/promotion/<activity id>".
    static rx::Signal<fnd::Value> searchProductInAct(std::int64_t activityId, const fnd::Value& parameters);
    // GET "/api/goods/area/search/<trimmed text>"; a text of spaces and tabs only fails at once
    // with kQVLocalDomain 0 "搜索关键词不能为空" and sends nothing.
    static rx::Signal<fnd::Value> searchProductWithText(const std::string& text, const fnd::Value& parameters);
    // GET "/api/goods/area/category/<category id>/brand/<brand>".
    static rx::Signal<fnd::Value> searchProductInCategory(std::int64_t categoryId, const fnd::Value& brand,
        const fnd::Value& parameters);

    QVSearchService() = delete;
};
