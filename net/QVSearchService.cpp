#include "net/QVSearchService.h"

#include "net/QVHTTPSessionManager.h"
#include "net/QVServicePath.h"

#include "platform/foundation/Error.h"

using QVServicePath::component;

namespace {

// The white space that search texts lose at both ends: the tab and every space character
// (Unicode's space separators, among them the no-break and the ideographic space that Chinese
// input methods type), but no line breaks.
constexpr std::string_view SearchBlanks[] = { "\t", " ", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
    "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000" };

std::string trimmingSearchBlanks(std::string_view text)
{
    // Each blank is a whole UTF-8 sequence, so matching one at either end never splits a character.
    auto trimOne = [&text](bool atStart) {
        for (auto blank : SearchBlanks) {
            if (atStart ? text.starts_with(blank) : text.ends_with(blank)) {
                atStart ? text.remove_prefix(blank.size()) : text.remove_suffix(blank.size());
                return true;
            }
        }
        return false;
    };
    while (trimOne(true)) { }
    while (trimOne(false)) { }
    return std::string(text);
}

rx::Signal<fnd::Value> get(std::string path, fnd::Value parameters = {})
{
    return QVHTTPSessionManager::defaultManager()->rac_requestOfApi(std::move(path), std::move(parameters), kQVHTTPMethodGET);
}

}

rx::Signal<fnd::Value> QVSearchService::filterListWithActId(std::int64_t activityId)
{
    return get("/api/filter/promotion/" + component(activityId));
}

rx::Signal<fnd::Value> QVSearchService::filterListWithSearch(const std::string& text)
{
    return get("/api/filter/search/" + component(text));
}

rx::Signal<fnd::Value> QVSearchService::filterListWithCategory(std::int64_t categoryId, const fnd::Value& brand)
{
    return get("/api/filter/category/" + component(categoryId) + "/brand/" + component(brand));
}

rx::Signal<fnd::Value> QVSearchService::searchProductInAct(std::int64_t activityId, const fnd::Value& parameters)
{
    auto text = trimmingSearchBlanks(parameters["wd"].stringValue());
    if (!text.empty())
        return get("/api/goods/search/" + component(activityId) + "/" + component(text), parameters);
    return get("/api/goods/promotion/" + component(activityId), parameters);
}

rx::Signal<fnd::Value> QVSearchService::searchProductWithText(const std::string& text, const fnd::Value& parameters)
{
    auto trimmed = trimmingSearchBlanks(text);
    if (trimmed.empty())
        return rx::Signal<fnd::Value>::error(fnd::Error::make(kQVLocalDomain, 0, std::string("搜索关键词不能为空")));
    return get("/api/goods/area/search/" + component(trimmed), parameters);
}

rx::Signal<fnd::Value> QVSearchService::searchProductInCategory(std::int64_t categoryId, const fnd::Value& brand,
    const fnd::Value& parameters)
{
    return get("/api/goods/area/category/" + component(categoryId) + "/brand/" + component(brand), parameters);
}
