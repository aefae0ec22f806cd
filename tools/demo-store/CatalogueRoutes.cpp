// Categories, brands, goods, searches, filters and favourites.

#include "Shared.h"

#include <map>
#include <set>

namespace demo {

namespace {

// A brand in a path: "(null)" (how the application writes a missing one) and "" mean any.
std::optional<std::string> brandSegment(const std::string& text)
{
    if (text.empty() || text == "(null)")
        return std::nullopt;
    return text;
}

// The brands of the goods (on sale) of a category and its children, in brand order.
json brandsOfCategory(const Call& call, std::int64_t categoryId)
{
    json brands = json::array();
    auto rows = call.db.query("SELECT b.name, b.picture, b.seq FROM brands b WHERE EXISTS (SELECT 1 FROM goods g JOIN categories c ON c.id = g.category_id "
                              "WHERE g.brand = b.name AND g.off_sale = 0 AND (c.id = ?1 OR c.parent_id = ?1)) ORDER BY b.seq",
        { categoryId });
    for (auto& r : rows)
        brands.push_back({ { "brandName", r.text(0) }, { "picture", call.pictureURL(r.text(1)) }, { "brandSeq", r.integer(2) },
            { "categoryId", categoryId } });
    return brands;
}

// Which goods a search takes: its scope (an activity, a text, a category and brand) and the
// filter's choice (brand, series, pack size).
struct Search {
    std::optional<std::int64_t> activityId;
    std::optional<std::string> text;
    bool onlyCode { false };
    std::optional<std::int64_t> categoryId;
    std::optional<std::string> brand;
    std::optional<std::string> series;
    std::optional<std::string> spec;
};

std::optional<std::string> nonEmpty(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    return text;
}

// "%" and "_" in a text match only themselves.
std::string likePattern(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return "%" + escaped + "%";
}

std::vector<Goods> findGoodsFor(const Call& call, const Search& search)
{
    std::string sql = "SELECT g.id FROM goods g JOIN categories c ON c.id = g.category_id WHERE g.off_sale = 0";
    std::vector<SqlValue> values;
    auto add = [&](const std::string& condition, SqlValue value) {
        values.push_back(std::move(value));
        std::string placeholder = "?" + std::to_string(values.size());
        std::string filled = condition;
        for (std::size_t at; (at = filled.find("?")) != std::string::npos;)
            filled.replace(at, 1, "\x01");
        for (std::size_t at; (at = filled.find('\x01')) != std::string::npos;)
            filled.replace(at, 1, placeholder);
        sql += " AND " + filled;
    };
    if (search.activityId)
        add("g.id IN (SELECT goods_id FROM activity_goods WHERE activity_id = ?)", *search.activityId);
    if (search.text) {
        if (search.onlyCode)
            add("g.barcode = ?", *search.text);
        else
            add("(g.title LIKE ? ESCAPE '\\' OR g.brand LIKE ? ESCAPE '\\' OR g.series LIKE ? ESCAPE '\\' OR g.barcode LIKE ? ESCAPE '\\')",
                likePattern(*search.text));
    }
    if (search.categoryId)
        add("(c.id = ? OR c.parent_id = ?)", *search.categoryId);
    if (search.brand)
        add("g.brand = ?", *search.brand);
    if (search.series)
        add("g.series = ?", *search.series);
    if (search.spec)
        add("g.spec = ?", *search.spec);
    sql += " ORDER BY g.seq";
    std::vector<Goods> found;
    for (auto& row : call.db.query(sql, values))
        found.push_back(*findGoods(call.db, row.integer(0)));
    return found;
}

// The filter panel's lists: brands, their series and the series' pack sizes.
json filterOf(const std::vector<Goods>& goods)
{
    std::vector<std::string> brands;
    std::map<std::string, std::vector<std::string>> seriesOf;
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> specsOf;
    for (auto& g : goods) {
        if (std::find(brands.begin(), brands.end(), g.brand) == brands.end())
            brands.push_back(g.brand);
        auto& series = seriesOf[g.brand];
        if (std::find(series.begin(), series.end(), g.series) == series.end())
            series.push_back(g.series);
        auto& specs = specsOf[{ g.brand, g.series }];
        if (std::find(specs.begin(), specs.end(), g.spec) == specs.end())
            specs.push_back(g.spec);
    }
    json filter = json::array();
    for (auto& brand : brands) {
        json series = json::array();
        for (auto& name : seriesOf[brand]) {
            json specs = json::array();
            for (auto& spec : specsOf[{ brand, name }])
                specs.push_back({ { "spec", spec } });
            series.push_back({ { "series", name }, { "specList", specs } });
        }
        filter.push_back({ { "brand", brand }, { "goodsSeriesFilters", series } });
    }
    return { { "filter", filter } };
}

// One page of goods of a search, the search's choice taken from the query.
json goodsPage(const Call& call, Search search, const std::optional<Activity>& activity)
{
    auto [offset, limit] = call.page(20);
    if (!search.brand)
        search.brand = nonEmpty(call.param("brand"));
    search.series = nonEmpty(call.param("series"));
    search.spec = nonEmpty(call.param("spec"));
    auto found = findGoodsFor(call, search);
    json goodses = json::array();
    for (std::size_t i = std::size_t(offset); i < found.size() && goodses.size() < std::size_t(limit); ++i)
        goodses.push_back(goodsJson(call, found[i], activity));
    return { { "goodses", goodses }, { "total", found.size() } };
}

Activity activityOfPath(const Call& call, std::size_t segment)
{
    return requireActivity(call.db, call.idSegment(segment, "活动"));
}

void setFavourite(const Call& call, bool add)
{
    auto goods = requireGoods(call.db, call.idSegment(1, "商品"));
    std::int64_t activityId = call.intParam("actId", 0, 0, std::numeric_limits<std::int64_t>::max());
    if (activityId > 0) {
        requireActivity(call.db, activityId);
        if (!inActivity(call.db, activityId, goods.id))
            refuse(Code::NotFound, "该商品不在这个活动中");
    }
    if (add) {
        if (goods.offSale)
            refuse(Code::Conflict, "该商品已下架");
        call.db.run("INSERT OR IGNORE INTO favourites (store_id, goods_id, activity_id, added) VALUES (?1, ?2, ?3, ?4)",
            { call.storeId, goods.id, activityId, std::int64_t(demo::now()) });
    } else {
        call.db.run("DELETE FROM favourites WHERE store_id = ?1 AND goods_id = ?2 AND activity_id = ?3", { call.storeId, goods.id, activityId });
    }
}

}

void addCatalogueRoutes(DemoStore& store)
{
    store.api("GET", "/api/area/category", Access::Session, [](Call& call) {
        json categories = json::array();
        for (auto& r : call.db.query("SELECT id, title, seq FROM categories WHERE parent_id IS NULL ORDER BY seq"))
            categories.push_back({ { "categoryId", r.integer(0) }, { "title", r.text(1) }, { "seq", r.integer(2) },
                { "brands", brandsOfCategory(call, r.integer(0)) } });
        return json { { "categories", categories } };
    });

    store.api("GET", "/api/v2/category", Access::Session, [](Call& call) {
        json parents = json::array();
        for (auto& p : call.db.query("SELECT id, title FROM categories WHERE parent_id IS NULL ORDER BY seq")) {
            json children = json::array();
            for (auto& c : call.db.query("SELECT id, title FROM categories WHERE parent_id = ?1 ORDER BY seq", { p.integer(0) }))
                children.push_back({ { "categoryId", c.integer(0) }, { "title", c.text(1) }, { "brands", brandsOfCategory(call, c.integer(0)) } });
            parents.push_back({ { "categoryId", p.integer(0) }, { "title", p.text(1) }, { "brands", brandsOfCategory(call, p.integer(0)) },
                { "childCategories", children } });
        }
        return json { { "parentCategories", parents } };
    });

    // Favourites ("常购商品").
    store.api("GET", "/api/goods/collection/([^/]+)/(add|cancel)", Access::Session, [](Call& call) {
        setFavourite(call, call.segment(2) == "add");
        return json::object();
    });
    store.api("GET", "/api/filter/collection/brand", Access::Session, [](Call& call) {
        json brands = json::array();
        for (auto& r : call.db.query("SELECT DISTINCT g.brand FROM favourites f JOIN goods g ON g.id = f.goods_id "
                                     "LEFT JOIN brands b ON b.name = g.brand WHERE f.store_id = ?1 ORDER BY b.seq",
                 { call.storeId }))
            brands.push_back({ { "brandName", r.text(0) } });
        return json { { "brand", brands } };
    });
    store.api("GET", "/api/goods/collection/([^/]+)", Access::Session, [](Call& call) {
        json goodses = json::array();
        for (auto& r : call.db.query("SELECT f.goods_id, f.activity_id FROM favourites f JOIN goods g ON g.id = f.goods_id "
                                     "WHERE f.store_id = ?1 AND g.brand = ?2 ORDER BY f.added DESC, g.seq",
                 { call.storeId, call.segment(1) })) {
            auto activity = r.integer(1) > 0 ? findActivity(call.db, r.integer(1)) : std::nullopt;
            goodses.push_back(goodsJson(call, *findGoods(call.db, r.integer(0)), activity));
        }
        return json { { "goodses", goodses } };
    });

    // Goods lists of the searches.
    store.api("GET", "/api/goods/search/([^/]+)/(.+)", Access::Session, [](Call& call) {
        auto activity = activityOfPath(call, 1);
        Search search;
        search.activityId = activity.id;
        search.text = call.segment(2);
        search.onlyCode = call.flagParam("onlyCode", false);
        return goodsPage(call, search, activity);
    });
    store.api("GET", "/api/goods/promotion/([^/]+)", Access::Session, [](Call& call) {
        auto activity = activityOfPath(call, 1);
        Search search;
        search.activityId = activity.id;
        return goodsPage(call, search, activity);
    });
    store.api("GET", "/api/goods/area/search/(.+)", Access::Session, [](Call& call) {
        Search search;
        search.text = call.segment(1);
        search.onlyCode = call.flagParam("onlyCode", false);
        return goodsPage(call, search, std::nullopt);
    });
    store.api("GET", "/api/goods/area/category/([^/]+)/brand/(.*)", Access::Session, [](Call& call) {
        Search search;
        search.categoryId = call.idSegment(1, "分类");
        if (!call.db.queryOne("SELECT 1 FROM categories WHERE id = ?1", { *search.categoryId }))
            refuse(Code::NotFound, "分类不存在");
        search.brand = brandSegment(call.segment(2));
        return goodsPage(call, search, std::nullopt);
    });

    // One goods' details, as plain goods or as goods of an activity.
    store.api("GET", "/api/goods/([^/]+)/([^/]+)", Access::Session, [](Call& call) {
        auto activity = activityOfPath(call, 1);
        auto goods = requireGoods(call.db, call.idSegment(2, "商品"));
        if (!inActivity(call.db, activity.id, goods.id))
            refuse(Code::NotFound, "该商品不在这个活动中");
        return json { { "goods", goodsJson(call, goods, activity) }, { "act", activityJson(call, activity) } };
    });
    store.api("GET", "/api/goods/([^/]+)", Access::Session, [](Call& call) {
        auto goods = requireGoods(call.db, call.idSegment(1, "商品"));
        return json { { "goods", goodsJson(call, goods) } };
    });

    // The filter panel's lists for the three kinds of search.
    store.api("GET", "/api/filter/promotion/([^/]+)", Access::Session, [](Call& call) {
        Search search;
        search.activityId = activityOfPath(call, 1).id;
        return filterOf(findGoodsFor(call, search));
    });
    store.api("GET", "/api/filter/search/(.+)", Access::Session, [](Call& call) {
        Search search;
        search.text = call.segment(1);
        return filterOf(findGoodsFor(call, search));
    });
    store.api("GET", "/api/filter/category/([^/]+)/brand/(.*)", Access::Session, [](Call& call) {
        Search search;
        search.categoryId = call.idSegment(1, "分类");
        search.brand = brandSegment(call.segment(2));
        return filterOf(findGoodsFor(call, search));
    });
}

}
