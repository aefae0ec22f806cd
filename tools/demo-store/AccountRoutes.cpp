// Signing in and out, registration and passwords with the SMS code, the store's details and
// approval, its suppliers, delivery addresses and the area lists, and the version check.

#include "Shared.h"

#include <httplib.h>

#include <filesystem>
#include <fstream>

namespace demo {

namespace {

bool allDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A mobile number: 11 digits starting with 1 in China (area code 86), else 5 to 15 digits.
std::string requireMobile(const json& body)
{
    std::string mobile = requireText(body, "mobile", 20);
    std::string area = body.contains("areaCode") && body.at("areaCode").is_string() ? body.at("areaCode").get<std::string>() : "86";
    if (!allDigits(area) || area.size() > 4)
        refuse(Code::BadParameter, "国家或地区代码不正确");
    bool valid = allDigits(mobile)
        && (area == "86" ? mobile.size() == 11 && mobile[0] == '1' : mobile.size() >= 5 && mobile.size() <= 15);
    if (!valid)
        refuse(Code::BadParameter, "请输入正确的手机号");
    return mobile;
}

std::string requirePassword(const json& body)
{
    std::string password = requireText(body, "password", 15);
    bool valid = password.size() >= 6 && password.size() <= 15
        && password.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
    if (!valid)
        refuse(Code::BadParameter, "密码必须是6-15位数字或字母组合");
    return password;
}

void requireCode(const Call& call, const json& body)
{
    std::string code = requireText(body, "captcha", 10);
    if (code != call.settings.smsCode)
        refuse(Code::BadParameter, "验证码错误");
}

void startSession(Call& call, std::int64_t accountId)
{
    std::string token = randomToken();
    call.db.run("INSERT INTO sessions (token, account_id, created) VALUES (?1, ?2, ?3)", { token, accountId, std::int64_t(demo::now()) });
    call.response.set_header("Set-Cookie", "SESSION=" + token + "; Path=/; Secure; HttpOnly");
    call.accountId = accountId;
    call.storeId = call.db.queryOne("SELECT store_id FROM accounts WHERE id = ?1", { accountId })->integer(0);
}

// A store waiting for approval for long enough is approved (the demo's reviewer).
void reviewStore(Call& call)
{
    std::int64_t due = std::int64_t(demo::now()) - call.settings.approveAfterSeconds;
    call.db.run("UPDATE stores SET approve_status = 'ok', approve_msg = '' WHERE id = ?1 AND approve_status = 'submit' "
                "AND approve_since > 0 AND approve_since <= ?2",
        { call.storeId, due });
}

json userJson(Call& call)
{
    reviewStore(call);
    auto a = call.db.queryOne("SELECT a.id, a.mobile, a.name, a.first_login, s.id, s.region_id, s.info_complete, s.approve_status "
                              "FROM accounts a JOIN stores s ON s.id = a.store_id WHERE a.id = ?1",
        { call.accountId });
    bool bound = call.db.queryOne("SELECT 1 FROM store_suppliers WHERE store_id = ?1", { call.storeId }).has_value();
    return {
        { "operId", a->integer(0) },
        { "storeId", a->integer(4) },
        { "initStatus", bound ? 1 : 0 },
        { "regionId", a->integer(5) },
        { "isInfoComplete", a->integer(6) != 0 },
        { "isEmailBind", false },
        { "isFirstLogin", a->integer(3) != 0 },
        { "isMobileBind", true },
        { "mobile", a->text(1) },
        { "loginName", a->text(1) },
        { "name", a->text(2) },
        { "status", "normal" },
        { "approveStatus", a->text(7) },
    };
}

json storeJson(Call& call)
{
    auto s = call.db.queryOne("SELECT id, title, province, city, county, district, address, approve_status, recommend_by, updated "
                              "FROM stores WHERE id = ?1",
        { call.storeId });
    auto mobile = call.db.queryOne("SELECT mobile FROM accounts WHERE id = ?1", { call.accountId });
    return {
        { "storeId", s->integer(0) },
        { "title", s->text(1) },
        { "province", s->text(2) },
        { "city", s->text(3) },
        { "county", s->text(4) },
        { "district", s->text(5) },
        { "address", s->text(6) },
        { "approveStatus", s->text(7) },
        { "recommendBy", s->text(8) },
        { "mobile", mobile ? mobile->text(0) : "" },
        { "lastUpdateDate", formatTime(std::time_t(s->integer(9))) },
    };
}

// Coupons given to a store when it first completes its details.
json giveRegistrationCoupons(Call& call)
{
    json given = json::array();
    std::time_t now = demo::now();
    for (auto& t : call.db.query("SELECT id, name, full, minus, valid_days, cash_condition FROM coupon_templates WHERE activity_id = 0 ORDER BY id")) {
        std::int64_t end = std::int64_t(now) + t.integer(4) * 86400;
        call.db.run("INSERT INTO coupons (store_id, name, full, minus, start_time, end_time, used, cash_condition, template_id, received) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, ?7, ?8, ?5)",
            { call.storeId, t.text(1), t.real(2), t.real(3), std::int64_t(now), end, t.text(5), t.integer(0) });
        given.push_back({ { "couponId", call.db.lastInsertId() }, { "couponName", t.text(1) }, { "full", t.real(2) },
            { "minus", t.real(3) }, { "startTime", formatTime(now) }, { "endTime", formatTime(std::time_t(end)) } });
    }
    return given;
}

std::string folderOfPhotos(const DemoStore& store)
{
    return store.options().dataFolder + "/photos";
}

}

void addAccountRoutes(DemoStore& store)
{
    store.api("POST", "/api/auth/token", Access::Public, [](Call& call) {
        auto& body = call.body();
        std::string name = requireText(body, "loginName", 20);
        std::string password = requireText(body, "loginPass", 64);
        auto account = call.db.queryOne("SELECT id, salt, password_hash FROM accounts WHERE mobile = ?1", { name });
        if (!account || hashPassword(password, account->text(1)) != account->text(2))
            refuse(Code::WrongPassword, "用户名或密码错误");
        startSession(call, account->integer(0));
        call.db.run("UPDATE accounts SET first_login = 0 WHERE id = ?1", { call.accountId });
        return json { { "user", userJson(call) }, { "name", name } };
    });

    store.api("POST", "/api/auth/logout", Access::Public, [](Call& call) {
        if (auto token = call.sessionToken(); !token.empty())
            call.db.run("DELETE FROM sessions WHERE token = ?1", { token });
        return json::object();
    });

    // The SMS codes: the demo sends none, it writes the code into its log.
    store.api("POST", "/api/register/sms", Access::Public, [](Call& call) {
        std::string mobile = requireMobile(call.body());
        if (call.db.queryOne("SELECT 1 FROM accounts WHERE mobile = ?1", { mobile }))
            refuse(Code::Conflict, "该手机号已注册，请直接登录");
        log("SMS to " + mobile + ": 注册验证码 " + call.settings.smsCode);
        return json::object();
    });
    store.api("POST", "/api/auth/pwdsms", Access::Public, [](Call& call) {
        std::string mobile = requireMobile(call.body());
        if (!call.db.queryOne("SELECT 1 FROM accounts WHERE mobile = ?1", { mobile }))
            refuse(Code::NotFound, "该手机号尚未注册");
        log("SMS to " + mobile + ": 找回密码验证码 " + call.settings.smsCode);
        return json::object();
    });

    store.api("POST", "/api/register", Access::Public, [](Call& call) {
        auto& body = call.body();
        std::string mobile = requireMobile(body);
        std::string password = requirePassword(body);
        requireCode(call, body);
        if (call.db.queryOne("SELECT 1 FROM accounts WHERE mobile = ?1", { mobile }))
            refuse(Code::Conflict, "该手机号已注册，请直接登录");
        call.db.transaction([&] {
            call.db.run("INSERT INTO stores (title, updated) VALUES ('', ?1)", { std::int64_t(demo::now()) });
            std::int64_t storeId = call.db.lastInsertId();
            std::string salt = randomToken();
            call.db.run("INSERT INTO accounts (mobile, name, salt, password_hash, store_id, first_login) VALUES (?1, '', ?2, ?3, ?4, 1)",
                { mobile, salt, hashPassword(password, salt), storeId });
            startSession(call, call.db.lastInsertId());
        });
        log("registered " + mobile + " as store " + std::to_string(call.storeId));
        return json { { "user", userJson(call) } };
    });

    store.api("POST", "/api/auth/password", Access::Public, [](Call& call) {
        auto& body = call.body();
        std::string password = requirePassword(body);
        std::int64_t accountId = 0;
        if (body.contains("mobile")) {
            std::string mobile = requireMobile(body);
            requireCode(call, body);
            auto account = call.db.queryOne("SELECT id FROM accounts WHERE mobile = ?1", { mobile });
            if (!account)
                refuse(Code::NotFound, "该手机号尚未注册");
            accountId = account->integer(0);
        } else {
            // A change of the signed-in account's password.
            auto session = call.db.queryOne("SELECT account_id FROM sessions WHERE token = ?1", { call.sessionToken() });
            if (!session)
                refuse(Code::NotSignedIn, "请先登录");
            if (body.contains("captcha"))
                requireCode(call, body);
            accountId = session->integer(0);
        }
        std::string salt = randomToken();
        call.db.run("UPDATE accounts SET salt = ?1, password_hash = ?2 WHERE id = ?3", { salt, hashPassword(password, salt), accountId });
        // Every session of the old password ends; the application signs in again with the new one.
        call.db.run("DELETE FROM sessions WHERE account_id = ?1", { accountId });
        return json::object();
    });

    store.api("GET", "/api/auth/userInfo", Access::Session, [](Call& call) { return json { { "user", userJson(call) } }; });

    store.api("GET", "/api/store/info", Access::Session, [](Call& call) { return json { { "store", storeJson(call) } }; });
    store.api("POST", "/api/store/info", Access::Session, [](Call& call) {
        auto& body = call.body();
        std::string name = requireText(body, "name", 30);
        std::string address = requireText(body, "address", 100);
        std::string province = requireText(body, "province", 20);
        std::string city = requireText(body, "city", 20);
        std::string county = requireText(body, "county", 20);
        std::string district = optionalText(body, "district", 20).value_or("");
        std::string recommendBy = optionalText(body, "recommendBy", 20).value_or("");
        bool firstTime = call.db.queryOne("SELECT info_complete FROM stores WHERE id = ?1", { call.storeId })->integer(0) == 0;
        json coupons = json::array();
        call.db.transaction([&] {
            call.db.run("UPDATE stores SET title = ?1, address = ?2, province = ?3, city = ?4, county = ?5, district = ?6, "
                        "recommend_by = ?7, info_complete = 1, updated = ?8 WHERE id = ?9",
                { name, address, province, city, county, district, recommendBy, std::int64_t(demo::now()), call.storeId });
            if (firstTime)
                coupons = giveRegistrationCoupons(call);
        });
        return json { { "registCoupons", coupons }, { "store", storeJson(call) } };
    });
    // The store's name, edited by the script screen.
    store.api("POST", "/api/store/name", Access::Session, [](Call& call) {
        std::string title = requireText(call.body(), "title", 20);
        call.db.run("UPDATE stores SET title = ?1, updated = ?2 WHERE id = ?3", { title, std::int64_t(demo::now()), call.storeId });
        return json { { "store", storeJson(call) } };
    });

    store.api("GET", "/api/store/approveStatus", Access::Session, [](Call& call) {
        reviewStore(call);
        auto s = call.db.queryOne("SELECT approve_status, approve_msg FROM stores WHERE id = ?1", { call.storeId });
        return json { { "status", s->text(0) }, { "msg", s->text(1) } };
    });
    store.api("POST", "/api/store/upload", Access::Session, [&store](Call& call) {
        if (!call.request.is_multipart_form_data() || !call.request.has_file("file"))
            refuse(Code::BadParameter, "请上传门店照片");
        auto file = call.request.get_file_value("file");
        if (file.content.size() < 16)
            refuse(Code::BadParameter, "门店照片无法识别");
        if (file.content.size() > 5 * 1024 * 1024)
            refuse(Code::OutOfRange, "门店照片不能超过5MB");
        auto field = [&](const char* name) {
            return call.request.has_file(name) ? call.request.get_file_value(name).content : std::string();
        };
        json form = { { "name", field("name") }, { "address", field("address") }, { "province", field("province") },
            { "city", field("city") }, { "county", field("county") } };
        std::string name = requireText(form, "name", 30);
        std::string address = requireText(form, "address", 100);
        namespace fs = std::filesystem;
        fs::create_directories(folderOfPhotos(store));
        std::string path = folderOfPhotos(store) + "/store-" + std::to_string(call.storeId) + ".jpg";
        std::ofstream(path, std::ios::binary) << file.content;
        call.db.run("UPDATE stores SET title = ?1, address = ?2, province = ?3, city = ?4, county = ?5, district = ?6, photo = ?7, "
                    "approve_status = 'submit', approve_msg = '', approve_since = ?8, updated = ?8 WHERE id = ?9",
            { name, address, form["province"].get<std::string>(), form["city"].get<std::string>(), form["county"].get<std::string>(),
                field("district"), path, std::int64_t(demo::now()), call.storeId });
        return json { { "status", "submit" } };
    });

    store.api("GET", "/api/store/agents", Access::Session, [](Call& call) {
        json agents = json::array();
        for (auto& r : call.db.query("SELECT s.code, s.name, b.bound FROM store_suppliers b JOIN suppliers s ON s.code = b.supplier_code "
                                     "WHERE b.store_id = ?1 ORDER BY b.bound DESC",
                 { call.storeId }))
            agents.push_back({ { "agentCode", r.text(0) }, { "title", r.text(1) }, { "agentName", r.text(1) },
                { "lastUpdateDate", formatTime(std::time_t(r.integer(2))) } });
        return json { { "agents", agents } };
    });
    store.api("POST", "/api/store/invited/(.+)", Access::Session, [](Call& call) {
        std::string code = call.segment(1);
        auto supplier = call.db.queryOne("SELECT code, name FROM suppliers WHERE invite_code = ?1", { code });
        if (!supplier)
            refuse(Code::NotFound, "邀请码无效，请核对后重新输入");
        if (supplierBound(call.db, call.storeId, supplier->text(0)))
            refuse(Code::Conflict, "您已绑定" + supplier->text(1));
        call.db.run("INSERT INTO store_suppliers (store_id, supplier_code, bound) VALUES (?1, ?2, ?3)",
            { call.storeId, supplier->text(0), std::int64_t(demo::now()) });
        return json { { "agentCode", supplier->text(0) }, { "agentName", supplier->text(1) } };
    });

    store.api("GET", "/api/store/area/([^/]+)/([^/]+)", Access::Session, [](Call& call) {
        std::int64_t level = call.idSegment(1, "地区级别");
        std::int64_t parent = call.segment(2) == "0" ? 0 : call.idSegment(2, "地区");
        // Levels 1 to 3 are provinces, cities and counties; the world has no towns (level 4), so
        // their lists are empty, as a store without towns answers.
        if (level > 4)
            refuse(Code::NotFound, "地区级别不存在");
        json areas = json::array();
        for (auto& r : call.db.query("SELECT id, level, parent_id, name FROM areas WHERE level = ?1 AND parent_id = ?2 ORDER BY id", { level, parent }))
            areas.push_back({ { "id", r.integer(0) }, { "level", r.integer(1) }, { "parentsId", r.integer(2) }, { "name", r.text(3) } });
        return json { { "areaList", areas } };
    });

    store.api("GET", "/api/store/receiveInfos", Access::Session, [](Call& call) {
        json list = json::array();
        for (auto& r : call.db.query("SELECT id, contacts, tel, address FROM addresses WHERE store_id = ?1 ORDER BY id", { call.storeId }))
            list.push_back({ { "infoId", r.integer(0) }, { "storeId", call.storeId }, { "contacts", r.text(1) }, { "tel", r.text(2) },
                { "address", r.text(3) } });
        return json { { "receiveInfos", list } };
    });
    store.api("POST", "/api/store/receiveInfo", Access::Session, [](Call& call) {
        auto& body = call.body();
        std::string contacts = requireText(body, "contacts", 20);
        std::string tel = requireText(body, "tel", 20);
        if (tel.find_first_not_of("0123456789-+ ") != std::string::npos || tel.size() < 5)
            refuse(Code::BadParameter, "请输入正确的联系电话");
        std::string address = requireText(body, "address", 100);
        std::int64_t infoId = optionalInteger(body, "infoId", 0, std::numeric_limits<std::int64_t>::max()).value_or(0);
        if (infoId > 0) {
            call.db.run("UPDATE addresses SET contacts = ?1, tel = ?2, address = ?3 WHERE id = ?4 AND store_id = ?5",
                { contacts, tel, address, infoId, call.storeId });
            if (call.db.changes() == 0)
                refuse(Code::NotFound, "收货地址不存在");
        } else {
            if (call.db.queryOne("SELECT COUNT(*) FROM addresses WHERE store_id = ?1", { call.storeId })->integer(0) >= 20)
                refuse(Code::OutOfRange, "最多保存20个收货地址");
            call.db.run("INSERT INTO addresses (store_id, contacts, tel, address) VALUES (?1, ?2, ?3, ?4)", { call.storeId, contacts, tel, address });
            infoId = call.db.lastInsertId();
        }
        return json { { "infoId", infoId } };
    });
    store.api("POST", "/api/store/receiveInfo/delete/([^/]+)", Access::Session, [](Call& call) {
        std::int64_t id = call.idSegment(1, "收货地址");
        call.db.run("DELETE FROM addresses WHERE id = ?1 AND store_id = ?2", { id, call.storeId });
        if (call.db.changes() == 0)
            refuse(Code::NotFound, "收货地址不存在");
        return json::object();
    });

    // The newest version of the application (the query is part of the path the client asks).
    store.api("GET", "/api/client/lastVersion", Access::Public, [](Call& call) {
        auto kind = call.param("kind");
        if (!kind || *kind != "ios.store.client")
            refuse(Code::BadParameter, "未知的客户端类型");
        return json { { "version", call.settings.latestClientVersion }, { "minVersion", call.settings.minClientVersion } };
    });
}

}
