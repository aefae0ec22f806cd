// The home page's list, the promotion home (activities and banners) and one activity.

#include "Shared.h"

namespace demo {

namespace {

// A web path of the world may start with "{base}": the demo store's own address.
std::string resolved(const Call& call, std::string path)
{
    constexpr std::string_view base = "{base}";
    if (path.rfind(base, 0) == 0)
        path = call.baseURL() + path.substr(base.size());
    return path;
}

json itemJson(const Call& call, const json& item)
{
    json out = { { "itemId", item.value("itemId", 0) }, { "title", item.value("title", "") }, { "webPath", resolved(call, item.value("webPath", "")) },
        { "appPath", item.value("appPath", "") }, { "mImage", call.pictureURL(item.value("picture", "")) } };
    if (item.contains("badgeCount"))
        out["badgeCount"] = item.at("badgeCount");
    return out;
}

std::vector<Activity> runningActivities(Database& db)
{
    std::vector<Activity> activities;
    for (auto& r : db.query("SELECT id FROM activities ORDER BY seq")) {
        auto a = findActivity(db, r.integer(0));
        if (a && a->current())
            activities.push_back(*a);
    }
    return activities;
}

}

void addHomeRoutes(DemoStore& store)
{
    store.api("GET", "/api/promotion/home/list", Access::Session, [](Call& call) {
        auto row = call.db.queryOne("SELECT value FROM meta WHERE key = 'home'");
        json world = row ? json::parse(row->text(0)) : json::array();
        json list = json::array();
        for (auto& group : world) {
            json out = { { "type", group.value("type", "") }, { "showName", group.value("showName", "") } };
            json content = json::array();
            if (group.value("type", "") == "activity") {
                // Only activities that still run appear on the home page.
                for (auto& id : group.value("activities", json::array())) {
                    auto a = findActivity(call.db, id.get<std::int64_t>());
                    if (a && a->current())
                        content.push_back(activityJson(call, *a));
                }
            } else {
                for (auto& item : group.value("content", json::array()))
                    content.push_back(itemJson(call, item));
            }
            for (auto key : { "autoScrolling", "scale", "height" }) {
                if (group.contains(key))
                    out[key] = group.at(key);
            }
            out["content"] = content;
            list.push_back(out);
        }
        return json { { "homeList", list } };
    });

    store.api("GET", "/api/promotion/act/activities", Access::Session, [](Call& call) {
        json acts = json::array();
        for (auto& a : runningActivities(call.db))
            acts.push_back(activityJson(call, a));
        return json { { "acts", acts } };
    });

    store.api("GET", "/api/banner/list", Access::Session, [](Call& call) {
        json banners = json::array();
        for (auto& r : call.db.query("SELECT id, name, position, web_path, app_path, type, picture FROM banners ORDER BY position, id"))
            banners.push_back({ { "bannerId", r.integer(0) }, { "bannerName", r.text(1) }, { "position", r.integer(2) },
                { "webPath", resolved(call, r.text(3)) }, { "appPath", r.text(4) }, { "type", r.text(5) }, { "localImageName", "" },
                { "mImage", call.pictureURL(r.text(6)) } });
        return json { { "banners", banners } };
    });

    store.api("GET", "/api/promotion/act/([^/]+)", Access::Session, [](Call& call) {
        auto activity = requireActivity(call.db, call.idSegment(1, "活动"));
        return json { { "act", activityJson(call, activity) } };
    });
}

}
