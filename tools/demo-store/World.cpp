// The database's tables, and the first start's copy of the world file into them.

#include "DemoStore.h"
#include "Shared.h"

#include <algorithm>
#include <ctime>
#include <limits>

namespace demo {

namespace {

constexpr const char* Schema = R"SQL(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS stores (
    id INTEGER PRIMARY KEY, title TEXT NOT NULL DEFAULT '', province TEXT NOT NULL DEFAULT '',
    city TEXT NOT NULL DEFAULT '', county TEXT NOT NULL DEFAULT '', district TEXT NOT NULL DEFAULT '',
    address TEXT NOT NULL DEFAULT '', region_id INTEGER NOT NULL DEFAULT 0, info_complete INTEGER NOT NULL DEFAULT 0,
    approve_status TEXT NOT NULL DEFAULT '', approve_msg TEXT NOT NULL DEFAULT '', approve_since INTEGER NOT NULL DEFAULT 0,
    photo TEXT, recommend_by TEXT NOT NULL DEFAULT '', updated INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY, mobile TEXT NOT NULL UNIQUE, area_code TEXT NOT NULL DEFAULT '86', name TEXT NOT NULL DEFAULT '',
    salt TEXT NOT NULL, password_hash TEXT NOT NULL, store_id INTEGER NOT NULL REFERENCES stores(id),
    first_login INTEGER NOT NULL DEFAULT 1);
CREATE TABLE IF NOT EXISTS sessions (
    token TEXT PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE, created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS suppliers (
    code TEXT PRIMARY KEY, name TEXT NOT NULL, kind TEXT, need_amount REAL, invite_code TEXT UNIQUE, seq INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS store_suppliers (
    store_id INTEGER NOT NULL REFERENCES stores(id), supplier_code TEXT NOT NULL REFERENCES suppliers(code),
    bound INTEGER NOT NULL, PRIMARY KEY (store_id, supplier_code));
CREATE TABLE IF NOT EXISTS categories (id INTEGER PRIMARY KEY, parent_id INTEGER, title TEXT NOT NULL, seq INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS brands (name TEXT PRIMARY KEY, picture TEXT NOT NULL, seq INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS goods (
    id INTEGER PRIMARY KEY, title TEXT NOT NULL, barcode TEXT NOT NULL, brand TEXT NOT NULL, series TEXT NOT NULL,
    spec TEXT NOT NULL, category_id INTEGER NOT NULL REFERENCES categories(id), supplier_code TEXT NOT NULL REFERENCES suppliers(code),
    price REAL NOT NULL, unit TEXT NOT NULL, assit_unit TEXT NOT NULL, unit_factor INTEGER NOT NULL, sales_unit TEXT NOT NULL,
    sales_unit_factor INTEGER NOT NULL, retail_price REAL NOT NULL, valid_period TEXT NOT NULL, remark TEXT NOT NULL,
    off_sale INTEGER NOT NULL, seq INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS activities (
    id INTEGER PRIMARY KEY, supplier_code TEXT NOT NULL REFERENCES suppliers(code), title TEXT NOT NULL, code TEXT NOT NULL,
    activity_type TEXT NOT NULL, free_type TEXT NOT NULL, condition_type TEXT NOT NULL, condition_unit TEXT NOT NULL,
    condition_amount INTEGER NOT NULL, free_amount INTEGER NOT NULL, free_unit TEXT NOT NULL,
    start_day INTEGER NOT NULL, end_day INTEGER NOT NULL, remark TEXT NOT NULL, cover TEXT NOT NULL, seq INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS activity_goods (
    activity_id INTEGER NOT NULL REFERENCES activities(id), goods_id INTEGER NOT NULL REFERENCES goods(id),
    special_price REAL, PRIMARY KEY (activity_id, goods_id));
CREATE TABLE IF NOT EXISTS activity_gifts (
    activity_id INTEGER NOT NULL REFERENCES activities(id), goods_id INTEGER NOT NULL REFERENCES goods(id),
    amount INTEGER NOT NULL, free_unit TEXT NOT NULL, PRIMARY KEY (activity_id, goods_id));
CREATE TABLE IF NOT EXISTS favourites (
    store_id INTEGER NOT NULL, goods_id INTEGER NOT NULL, activity_id INTEGER NOT NULL, added INTEGER NOT NULL,
    PRIMARY KEY (store_id, goods_id, activity_id));
CREATE TABLE IF NOT EXISTS cart_lines (
    id INTEGER PRIMARY KEY, store_id INTEGER NOT NULL, goods_id INTEGER NOT NULL REFERENCES goods(id),
    activity_id INTEGER NOT NULL, amount INTEGER NOT NULL, added INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS addresses (
    id INTEGER PRIMARY KEY, store_id INTEGER NOT NULL, contacts TEXT NOT NULL, tel TEXT NOT NULL, address TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS bills (
    id INTEGER PRIMARY KEY, store_id INTEGER NOT NULL, code TEXT NOT NULL, supplier_code TEXT NOT NULL,
    receive_address TEXT NOT NULL, receive_contactor TEXT NOT NULL, receive_contact_info TEXT NOT NULL,
    total REAL NOT NULL, original_total REAL NOT NULL, sale_date INTEGER NOT NULL, mobile_bill_id TEXT NOT NULL,
    remark TEXT NOT NULL, status TEXT NOT NULL, pay_status TEXT NOT NULL, coupon_id INTEGER,
    auto_review INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS bill_lines (
    id INTEGER PRIMARY KEY, bill_id INTEGER NOT NULL REFERENCES bills(id), goods_id INTEGER NOT NULL, title TEXT NOT NULL,
    amount INTEGER NOT NULL, price REAL NOT NULL, original_price REAL NOT NULL, picture TEXT NOT NULL,
    sales_unit TEXT NOT NULL, activity_id INTEGER NOT NULL, is_free INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS pay_tokens (token TEXT PRIMARY KEY, bill_id INTEGER NOT NULL, created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS coupon_templates (
    id INTEGER PRIMARY KEY, activity_id INTEGER NOT NULL, name TEXT NOT NULL, full REAL NOT NULL, minus REAL NOT NULL,
    valid_days INTEGER NOT NULL, cash_condition TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS coupons (
    id INTEGER PRIMARY KEY, store_id INTEGER NOT NULL, name TEXT NOT NULL, full REAL NOT NULL, minus REAL NOT NULL,
    start_time INTEGER NOT NULL, end_time INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0,
    cash_condition TEXT NOT NULL, template_id INTEGER, received INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS daybook (
    id INTEGER PRIMARY KEY, store_id INTEGER NOT NULL, type TEXT NOT NULL, money REAL NOT NULL, out_in INTEGER NOT NULL,
    status TEXT NOT NULL, created INTEGER NOT NULL, account_type TEXT NOT NULL, account_num TEXT NOT NULL, bill_id INTEGER);
CREATE TABLE IF NOT EXISTS messages (
    id INTEGER PRIMARY KEY, store_id INTEGER NOT NULL, title TEXT NOT NULL, content TEXT NOT NULL, created INTEGER NOT NULL,
    is_read INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS reminders (
    id INTEGER PRIMARY KEY, store_id INTEGER NOT NULL, activity_id INTEGER NOT NULL, title TEXT NOT NULL,
    content TEXT NOT NULL, created INTEGER NOT NULL, is_read INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS areas (id INTEGER PRIMARY KEY, level INTEGER NOT NULL, parent_id INTEGER NOT NULL, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS banners (
    id INTEGER PRIMARY KEY, name TEXT NOT NULL, position INTEGER NOT NULL, web_path TEXT NOT NULL, app_path TEXT NOT NULL,
    type TEXT NOT NULL, picture TEXT NOT NULL);
)SQL";

std::string text(const json& object, const char* key, const std::string& fallback = "")
{
    if (object.contains(key) && object.at(key).is_string())
        return object.at(key).get<std::string>();
    return fallback;
}

std::int64_t integer(const json& object, const char* key, std::int64_t fallback = 0)
{
    if (object.contains(key) && object.at(key).is_number())
        return object.at(key).get<std::int64_t>();
    return fallback;
}

double number(const json& object, const char* key, double fallback = 0)
{
    if (object.contains(key) && object.at(key).is_number())
        return object.at(key).get<double>();
    return fallback;
}

SqlValue optionalNumber(const json& object, const char* key)
{
    if (object.contains(key) && object.at(key).is_number())
        return object.at(key).get<double>();
    return nullptr;
}

SqlValue optionalText(const json& object, const char* key)
{
    if (object.contains(key) && object.at(key).is_string())
        return object.at(key).get<std::string>();
    return nullptr;
}

// A moment given in the world as "daysAgo" days before the day that starts at today, at its
// "time" of day "HH:MM" (10:00 when none is given).
std::int64_t moment(const json& object, std::time_t today)
{
    std::int64_t days = integer(object, "daysAgo", 0);
    std::string time = text(object, "time", "10:00");
    int hours = 10, minutes = 0;
    std::sscanf(time.c_str(), "%d:%d", &hours, &minutes);
    return std::int64_t(today) - days * 86400 + hours * 3600 + minutes * 60;
}

std::int64_t flag(const json& object, const char* key)
{
    return object.contains(key) && object.at(key).is_boolean() && object.at(key).get<bool>() ? 1 : 0;
}

// The seeded history is given in days before the first start and times of day, so that it reads
// as recent. Placed on today's date, part of it can lie ahead of the first start (an order of
// "today 09:20" seeded at 01:00). So the whole history moves back, all of it by the same time,
// until its newest event lies HistoryMargin before the first start: its order and the distances
// between its events stay as the world has them (an order of this morning becomes one of last
// night), validity periods keep their lengths, and nothing of it lies in the future.
constexpr std::int64_t HistoryMargin = 10 * 60;

std::time_t historyAnchor(const json& world, std::time_t today, std::time_t firstStart)
{
    std::int64_t newest = std::numeric_limits<std::int64_t>::min();
    auto consider = [&](const json& list) {
        for (auto& event : list)
            newest = std::max(newest, moment(event, today));
    };
    for (auto& store : world.at("stores")) {
        if (store.contains("suppliers"))
            consider(store.at("suppliers"));
    }
    for (auto& history : world.at("history")) {
        for (const char* kind : { "coupons", "dayBook", "messages", "reminders", "bills" }) {
            if (history.contains(kind))
                consider(history.at(kind));
        }
    }
    std::int64_t latestAllowed = std::int64_t(firstStart) - HistoryMargin;
    return newest > latestAllowed ? std::time_t(std::int64_t(today) - (newest - latestAllowed)) : today;
}

}

void createSchema(Database& db)
{
    db.exec(Schema);
}

void seedWorld(Database& db, const json& world)
{
    // Every seeded moment counts from this anchor: the start of today, or earlier (see above).
    const std::time_t anchor = historyAnchor(world, startOfToday(), demo::now());
    db.run("INSERT OR REPLACE INTO meta (key, value) VALUES ('settings', ?1)", { world.at("settings").dump() });
    db.run("INSERT OR REPLACE INTO meta (key, value) VALUES ('home', ?1)", { world.at("home").dump() });
    db.run("INSERT OR REPLACE INTO meta (key, value) VALUES ('pages', ?1)", { world.value("pages", json::object()).dump() });

    for (auto& s : world.at("suppliers"))
        db.run("INSERT INTO suppliers (code, name, kind, need_amount, invite_code, seq) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
            { text(s, "code"), text(s, "name"), optionalText(s, "kind"), optionalNumber(s, "needAmount"),
                optionalText(s, "inviteCode"), integer(s, "seq") });

    // A store never sent for review has the empty review state, for which the application
    // opens its review form.
    for (auto& store : world.at("stores")) {
        std::int64_t id = integer(store, "id");
        db.run("INSERT INTO stores (id, title, province, city, county, district, address, region_id, info_complete, "
               "approve_status, approve_msg, approve_since, updated) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, 0, ?12)",
            { id, text(store, "title"), text(store, "province"), text(store, "city"), text(store, "county"),
                text(store, "district"), text(store, "address"), integer(store, "regionId"), flag(store, "infoComplete"),
                text(store, "approveStatus"), text(store, "approveMsg"), std::int64_t(anchor) - 86400 * 30 });
        for (auto& account : store.at("accounts")) {
            std::string salt = randomToken();
            db.run("INSERT INTO accounts (mobile, name, salt, password_hash, store_id, first_login) VALUES (?1, ?2, ?3, ?4, ?5, 0)",
                { text(account, "mobile"), text(account, "name"), salt, hashPassword(text(account, "password"), salt), id });
        }
        if (store.contains("suppliers")) {
            for (auto& bound : store.at("suppliers"))
                db.run("INSERT INTO store_suppliers (store_id, supplier_code, bound) VALUES (?1, ?2, ?3)",
                    { id, text(bound, "code"), moment(bound, anchor) });
        }
        if (store.contains("addresses")) {
            for (auto& a : store.at("addresses"))
                db.run("INSERT INTO addresses (store_id, contacts, tel, address) VALUES (?1, ?2, ?3, ?4)",
                    { id, text(a, "contacts"), text(a, "tel"), text(a, "address") });
        }
    }

    for (auto& c : world.at("categories")) {
        db.run("INSERT INTO categories (id, parent_id, title, seq) VALUES (?1, NULL, ?2, ?3)",
            { integer(c, "id"), text(c, "title"), integer(c, "seq") });
        for (auto& child : c.at("children"))
            db.run("INSERT INTO categories (id, parent_id, title, seq) VALUES (?1, ?2, ?3, ?4)",
                { integer(child, "id"), integer(c, "id"), text(child, "title"), integer(child, "seq") });
    }
    for (auto& b : world.at("brands"))
        db.run("INSERT INTO brands (name, picture, seq) VALUES (?1, ?2, ?3)", { text(b, "name"), text(b, "picture"), integer(b, "seq") });

    std::int64_t seq = 0;
    for (auto& g : world.at("goods")) {
        db.run("INSERT INTO goods (id, title, barcode, brand, series, spec, category_id, supplier_code, price, unit, assit_unit, "
               "unit_factor, sales_unit, sales_unit_factor, retail_price, valid_period, remark, off_sale, seq) "
               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19)",
            { integer(g, "id"), text(g, "title"), text(g, "barcode"), text(g, "brand"), text(g, "series"), text(g, "spec"),
                integer(g, "category"), text(g, "supplier"), number(g, "price"), text(g, "unit"), text(g, "assitUnit"),
                integer(g, "unitFactor", 1), text(g, "salesUnit"), integer(g, "salesUnitFactor", 1), number(g, "retailPrice"),
                text(g, "validPeriod"), text(g, "remark"), flag(g, "offSale"), ++seq });
    }

    seq = 0;
    for (auto& a : world.at("activities")) {
        std::int64_t id = integer(a, "id");
        db.run("INSERT INTO activities (id, supplier_code, title, code, activity_type, free_type, condition_type, condition_unit, "
               "condition_amount, free_amount, free_unit, start_day, end_day, remark, cover, seq) "
               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)",
            { id, text(a, "supplier"), text(a, "title"), text(a, "code"), text(a, "activityType"), text(a, "freeType"),
                text(a, "conditionType"), text(a, "conditionUnit"), integer(a, "conditionAmount"), integer(a, "freeAmount"),
                text(a, "freeUnit"), integer(a, "startDay"), integer(a, "endDay"), text(a, "remark"), text(a, "cover"), ++seq });
        for (auto& g : a.at("goods"))
            db.run("INSERT INTO activity_goods (activity_id, goods_id, special_price) VALUES (?1, ?2, ?3)",
                { id, integer(g, "id"), optionalNumber(g, "specialPrice") });
        if (a.contains("gifts")) {
            for (auto& g : a.at("gifts"))
                db.run("INSERT INTO activity_gifts (activity_id, goods_id, amount, free_unit) VALUES (?1, ?2, ?3, ?4)",
                    { id, integer(g, "id"), integer(g, "amount"), text(g, "freeUnit") });
        }
        if (a.contains("coupons")) {
            for (auto& c : a.at("coupons"))
                db.run("INSERT INTO coupon_templates (activity_id, name, full, minus, valid_days, cash_condition) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                    { id, text(c, "name"), number(c, "full"), number(c, "minus"), integer(c, "validDays", 30), text(c, "cashCondition") });
        }
    }
    for (auto& c : world.at("registrationCoupons"))
        db.run("INSERT INTO coupon_templates (activity_id, name, full, minus, valid_days, cash_condition) VALUES (0, ?1, ?2, ?3, ?4, ?5)",
            { text(c, "name"), number(c, "full"), number(c, "minus"), integer(c, "validDays", 30), text(c, "cashCondition") });

    for (auto& b : world.at("banners"))
        db.run("INSERT INTO banners (id, name, position, web_path, app_path, type, picture) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
            { integer(b, "id"), text(b, "name"), integer(b, "position"), text(b, "webPath"), text(b, "appPath"), text(b, "type"),
                text(b, "picture") });

    for (auto& province : world.at("areas")) {
        db.run("INSERT INTO areas (id, level, parent_id, name) VALUES (?1, 1, 0, ?2)", { integer(province, "id"), text(province, "name") });
        for (auto& city : province.at("children")) {
            db.run("INSERT INTO areas (id, level, parent_id, name) VALUES (?1, 2, ?2, ?3)",
                { integer(city, "id"), integer(province, "id"), text(city, "name") });
            for (auto& county : city.at("children"))
                db.run("INSERT INTO areas (id, level, parent_id, name) VALUES (?1, 3, ?2, ?3)",
                    { integer(county, "id"), integer(city, "id"), text(county, "name") });
        }
    }

    // What the first store has already done: its history.
    for (auto& history : world.at("history")) {
        std::int64_t store = integer(history, "store");
        for (auto& c : history.at("coupons")) {
            std::int64_t start = moment(c, anchor);
            db.run("INSERT INTO coupons (store_id, name, full, minus, start_time, end_time, used, cash_condition, received) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?5)",
                { store, text(c, "name"), number(c, "full"), number(c, "minus"), start, start + integer(c, "validDays") * 86400,
                    flag(c, "used"), text(c, "cashCondition") });
        }
        for (auto& d : history.at("dayBook"))
            db.run("INSERT INTO daybook (store_id, type, money, out_in, status, created, account_type, account_num) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                { store, text(d, "type"), number(d, "money"), flag(d, "in"), text(d, "status", "processed"), moment(d, anchor),
                    text(d, "accountType"), text(d, "accountNum") });
        for (auto& m : history.at("messages"))
            db.run("INSERT INTO messages (store_id, title, content, created, is_read) VALUES (?1, ?2, ?3, ?4, ?5)",
                { store, text(m, "title"), text(m, "content"), moment(m, anchor), flag(m, "read") });
        for (auto& r : history.at("reminders"))
            db.run("INSERT INTO reminders (store_id, activity_id, title, content, created, is_read) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                { store, integer(r, "activity"), text(r, "title"), text(r, "content"), moment(r, anchor), flag(r, "read") });
        for (auto& f : history.at("favourites"))
            db.run("INSERT INTO favourites (store_id, goods_id, activity_id, added) VALUES (?1, ?2, ?3, ?4)",
                { store, integer(f, "goods"), integer(f, "activity"), std::int64_t(anchor) });
        for (auto& line : history.at("cart"))
            db.run("INSERT INTO cart_lines (store_id, goods_id, activity_id, amount, added) VALUES (?1, ?2, ?3, ?4, ?5)",
                { store, integer(line, "goods"), integer(line, "activity"), integer(line, "amount"), std::int64_t(anchor) });
        for (auto& bill : history.at("bills")) {
            std::int64_t saleDate = moment(bill, anchor);
            std::string supplier = text(bill, "supplier");
            auto address = db.queryOne("SELECT contacts, tel, address FROM addresses WHERE store_id = ?1 ORDER BY id LIMIT 1", { store });
            double total = 0;
            for (auto& line : bill.at("lines")) {
                if (!flag(line, "free")) {
                    auto goods = db.queryOne("SELECT price FROM goods WHERE id = ?1", { integer(line, "goods") });
                    total += number(line, "price", goods ? goods->real(0) : 0) * double(integer(line, "amount"));
                }
            }
            db.run("INSERT INTO bills (store_id, code, supplier_code, receive_address, receive_contactor, receive_contact_info, total, "
                   "original_total, sale_date, mobile_bill_id, remark, status, pay_status) "
                   "VALUES (?1, '', ?2, ?3, ?4, ?5, ?6, ?6, ?7, ?8, ?9, ?10, ?11)",
                { store, supplier, address ? address->text(2) : "", address ? address->text(0) : "", address ? address->text(1) : "",
                    total, saleDate, randomToken(), text(bill, "remark"), text(bill, "status"), text(bill, "payStatus", "wait") });
            std::int64_t billId = db.lastInsertId();
            db.run("UPDATE bills SET code = ?1 WHERE id = ?2", { billCode(billId, std::time_t(saleDate)), billId });
            for (auto& line : bill.at("lines")) {
                auto goods = db.queryOne("SELECT title, price, sales_unit FROM goods WHERE id = ?1", { integer(line, "goods") });
                if (!goods)
                    continue;
                bool free = flag(line, "free");
                double price = free ? 0 : number(line, "price", goods->real(1));
                db.run("INSERT INTO bill_lines (bill_id, goods_id, title, amount, price, original_price, picture, sales_unit, activity_id, is_free) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                    { billId, integer(line, "goods"), goods->text(0), integer(line, "amount"), price, goods->real(1),
                        "goods-" + std::to_string(integer(line, "goods")), text(line, "unit", goods->text(2)),
                        integer(line, "activity"), std::int64_t(free ? 1 : 0) });
            }
        }
    }
    db.run("INSERT OR REPLACE INTO meta (key, value) VALUES ('seeded', ?1)", { formatTime(demo::now()) });
}

Settings readSettings(Database& db)
{
    Settings settings;
    auto row = db.queryOne("SELECT value FROM meta WHERE key = 'settings'");
    json s = row ? json::parse(row->text(0)) : json::object();
    settings.minClientVersion = text(s, "minClientVersion", "0");
    settings.latestClientVersion = text(s, "latestClientVersion", "0");
    settings.smsCode = text(s, "smsCode", "123456");
    settings.cashOutMinimum = number(s, "cashOutMinimum", 50);
    settings.approveAfterSeconds = integer(s, "approveAfterSeconds", 30);
    settings.conditionUnits = s.contains("conditionUnits") ? s.at("conditionUnits") : json::array();
    settings.hotline = text(s, "hotline");
    return settings;
}

}
