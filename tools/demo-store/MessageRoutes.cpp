// The store's messages and the activity reminders.

#include "Shared.h"

namespace demo {

void addMessageRoutes(DemoStore& store)
{
    store.api("GET", "/api/push/remind", Access::Session, [](Call& call) {
        return json { { "newMesNum", call.db.queryOne("SELECT COUNT(*) FROM messages WHERE store_id = ?1 AND is_read = 0", { call.storeId })->integer(0) } };
    });

    store.api("GET", "/api/push/list", Access::Session, [](Call& call) {
        auto [offset, limit] = call.page(50);
        json messages = json::array();
        for (auto& r : call.db.query("SELECT id, title, content, created, is_read FROM messages WHERE store_id = ?1 ORDER BY created DESC, id DESC "
                                     "LIMIT ?2 OFFSET ?3",
                 { call.storeId, limit, offset }))
            messages.push_back({ { "id", r.integer(0) }, { "title", r.text(1) }, { "content", r.text(2) },
                { "createTime", formatTime(std::time_t(r.integer(3))) }, { "isRead", r.integer(4) != 0 } });
        return json { { "messages", messages },
            { "total", call.db.queryOne("SELECT COUNT(*) FROM messages WHERE store_id = ?1", { call.storeId })->integer(0) } };
    });

    store.api("POST", "/api/push/read/([^/]+)", Access::Session, [](Call& call) {
        std::int64_t id = call.idSegment(1, "消息");
        if (!call.db.queryOne("SELECT 1 FROM messages WHERE id = ?1 AND store_id = ?2", { id, call.storeId }))
            refuse(Code::NotFound, "消息不存在");
        call.db.run("UPDATE messages SET is_read = 1 WHERE id = ?1", { id });
        return json::object();
    });

    store.api("GET", "/api/push/activity/remind", Access::Session, [](Call& call) {
        json reminds = json::array();
        for (auto& r : call.db.query("SELECT id, activity_id, title, content, created FROM reminders WHERE store_id = ?1 ORDER BY created DESC, id DESC",
                 { call.storeId })) {
            auto activity = findActivity(call.db, r.integer(1));
            reminds.push_back({ { "id", r.integer(0) }, { "actId", r.integer(1) }, { "title", r.text(2) }, { "content", r.text(3) },
                { "createTime", formatTime(std::time_t(r.integer(4))) }, { "image", activity ? call.pictureURL(activity->cover) : "" } });
        }
        return json { { "newMesNum", call.db.queryOne("SELECT COUNT(*) FROM reminders WHERE store_id = ?1 AND is_read = 0", { call.storeId })->integer(0) },
            { "reminds", reminds } };
    });
}

}
