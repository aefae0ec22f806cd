#include "DemoStore.h"

#include "Certificates.h"

#include <httplib.h>
#include <openssl/rand.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>

namespace demo {

namespace {

std::string jsonKind(const json& value)
{
    if (value.is_null())
        return "空值";
    if (value.is_string())
        return "文本";
    if (value.is_boolean())
        return "布尔值";
    if (value.is_number())
        return "数字";
    if (value.is_array())
        return "数组";
    return "对象";
}

[[noreturn]] void badMember(const char* key, const std::string& expected, const json& found)
{
    refuse(Code::BadParameter, std::string("参数“") + key + "”应为" + expected + "，收到的是" + jsonKind(found));
}

const json& member(const json& object, const char* key)
{
    static const json absent;
    if (!object.is_object() || !object.contains(key))
        return absent;
    return object.at(key);
}

bool isWholeNumber(const json& value)
{
    if (value.is_number_integer())
        return true;
    if (value.is_number_float()) {
        double d = value.get<double>();
        return std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15;
    }
    return false;
}

std::optional<std::int64_t> parseInteger(const std::string& text)
{
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    for (std::size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9')
            return std::nullopt;
    }
    return std::stoll(text);
}

std::string cookieValue(const std::string& header, const std::string& name)
{
    std::size_t start = 0;
    while (start < header.size()) {
        std::size_t end = header.find(';', start);
        if (end == std::string::npos)
            end = header.size();
        std::string pair = header.substr(start, end - start);
        auto first = pair.find_first_not_of(' ');
        if (first != std::string::npos) {
            pair = pair.substr(first);
            auto equals = pair.find('=');
            if (equals != std::string::npos && pair.substr(0, equals) == name)
                return pair.substr(equals + 1);
        }
        start = end + 1;
    }
    return {};
}

void writeEnvelope(httplib::Response& response, int status, int code, const std::string& desc, json payload = json::object())
{
    payload["code"] = code;
    payload["desc"] = desc;
    response.status = status;
    response.set_content(json { { "data", std::move(payload) } }.dump(), "application/json; charset=utf-8");
}

}

void log(const std::string& line)
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
    std::fprintf(stderr, "demo-store %s %s\n", stamp, line.c_str());
    std::fflush(stderr);
}

json numberJson(double value)
{
    if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 1e15)
        return std::int64_t(value);
    return value;
}

std::string formatTime(std::time_t time)
{
    std::tm local {};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

namespace {

// Seconds the store's clock is ahead of the system's (behind when negative).
std::atomic<std::int64_t> clockOffset { 0 };

}

std::time_t now()
{
    return std::time(nullptr) + std::time_t(clockOffset.load(std::memory_order_relaxed));
}

void setClock(std::time_t moment)
{
    clockOffset.store(std::int64_t(moment) - std::int64_t(std::time(nullptr)), std::memory_order_relaxed);
}

std::optional<std::time_t> parseMoment(const std::string& text)
{
    if (!text.empty() && text.front() == '@') {
        std::int64_t seconds = 0;
        auto digits = std::string_view(text).substr(1);
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
        if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
            return std::nullopt;
        return std::time_t(seconds);
    }
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char separator = 0;
    int used = 0;
    int fields = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d%n", &year, &month, &day, &separator, &hour, &minute, &used);
    if (fields < 6 || (separator != ' ' && separator != 'T'))
        return std::nullopt;
    if (text[std::size_t(used)] == ':') {
        int more = 0;
        if (std::sscanf(text.c_str() + used, ":%2d%n", &second, &more) != 1)
            return std::nullopt;
        used += more;
    }
    if (std::size_t(used) != text.size() || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59
        || second > 59 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    std::tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    std::time_t moment = std::mktime(&local);
    // mktime moves a day that does not exist (31 April) into the next month: refuse it.
    if (moment == std::time_t(-1) || local.tm_mday != day || local.tm_mon != month - 1)
        return std::nullopt;
    return moment;
}

std::time_t startOfDay(std::time_t moment)
{
    std::tm local {};
    localtime_r(&moment, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

std::time_t startOfToday()
{
    return startOfDay(now());
}

int compareVersions(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        bool digitA = a[i] >= '0' && a[i] <= '9';
        bool digitB = b[j] >= '0' && b[j] <= '9';
        if (digitA && digitB) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && a[ei] >= '0' && a[ei] <= '9')
                ++ei;
            while (ej < b.size() && b[ej] >= '0' && b[ej] <= '9')
                ++ej;
            auto na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            while (na.size() > 1 && na.front() == '0')
                na.remove_prefix(1);
            while (nb.size() > 1 && nb.front() == '0')
                nb.remove_prefix(1);
            if (na.size() != nb.size())
                return na.size() < nb.size() ? -1 : 1;
            if (int c = na.compare(nb))
                return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

std::string randomToken()
{
    unsigned char bytes[24];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("no random bytes");
    static const char* digits = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token += digits[b >> 4];
        token += digits[b & 15];
    }
    return token;
}

// Readers of JSON members

std::int64_t requireInteger(const json& object, const char* key, std::int64_t min, std::int64_t max)
{
    auto value = optionalInteger(object, key, min, max);
    if (!value)
        badMember(key, "整数", member(object, key));
    return *value;
}

std::optional<std::int64_t> optionalInteger(const json& object, const char* key, std::int64_t min, std::int64_t max)
{
    const json& value = member(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!isWholeNumber(value))
        badMember(key, "整数", value);
    auto number = value.is_number_integer() ? value.get<std::int64_t>() : std::int64_t(value.get<double>());
    if (number < min || number > max)
        refuse(Code::OutOfRange, std::string("参数“") + key + "”超出范围（" + std::to_string(min) + "～" + std::to_string(max) + "）");
    return number;
}

double requireNumber(const json& object, const char* key, double min, double max)
{
    const json& value = member(object, key);
    if (!value.is_number())
        badMember(key, "数字", value);
    double number = value.get<double>();
    if (!std::isfinite(number) || number < min || number > max) {
        std::ostringstream range;
        range << min << "～" << max;
        refuse(Code::OutOfRange, std::string("参数“") + key + "”超出范围（" + range.str() + "）");
    }
    return number;
}

std::string requireText(const json& object, const char* key, std::size_t maxLength, bool allowEmpty)
{
    const json& value = member(object, key);
    if (!value.is_string())
        badMember(key, "文本", value);
    auto text = value.get<std::string>();
    if (!allowEmpty && text.find_first_not_of(" \t\r\n") == std::string::npos)
        refuse(Code::BadParameter, std::string("参数“") + key + "”不能为空");
    if (characterCount(text) > maxLength)
        refuse(Code::OutOfRange, std::string("参数“") + key + "”过长（最多" + std::to_string(maxLength) + "个字）");
    return text;
}

std::optional<std::string> optionalText(const json& object, const char* key, std::size_t maxLength)
{
    const json& value = member(object, key);
    if (value.is_null())
        return std::nullopt;
    return requireText(object, key, maxLength, true);
}

bool optionalFlag(const json& object, const char* key, bool fallback)
{
    const json& value = member(object, key);
    if (value.is_null())
        return fallback;
    if (!value.is_boolean())
        badMember(key, "布尔值", value);
    return value.get<bool>();
}

const json& requireArray(const json& object, const char* key, std::size_t maxCount)
{
    const json& value = member(object, key);
    if (!value.is_array())
        badMember(key, "数组", value);
    if (value.size() > maxCount)
        refuse(Code::OutOfRange, std::string("参数“") + key + "”的条目过多（最多" + std::to_string(maxCount) + "条）");
    return value;
}

// Call

Call::Call(const httplib::Request& request, httplib::Response& response, Database& db, const Settings& settings, std::string baseURL)
    : request(request)
    , response(response)
    , db(db)
    , settings(settings)
    , m_baseURL(std::move(baseURL))
{
}

std::string Call::segment(std::size_t n) const
{
    if (n >= request.matches.size())
        return {};
    return request.matches[n].str();
}

std::int64_t Call::idSegment(std::size_t n, const std::string& what) const
{
    auto id = parseInteger(segment(n));
    if (!id || *id <= 0)
        refuse(Code::NotFound, what + "不存在");
    return *id;
}

std::string Call::sessionToken() const
{
    return cookieValue(request.get_header_value("Cookie"), "SESSION");
}

std::optional<std::string> Call::param(const std::string& name) const
{
    if (!request.has_param(name.c_str()))
        return std::nullopt;
    return request.get_param_value(name.c_str());
}

std::int64_t Call::intParam(const std::string& name, std::int64_t fallback, std::int64_t min, std::int64_t max) const
{
    auto text = param(name);
    if (!text)
        return fallback;
    auto value = parseInteger(*text);
    if (!value)
        refuse(Code::BadParameter, "参数“" + name + "”应为整数");
    if (*value < min || *value > max)
        refuse(Code::OutOfRange, "参数“" + name + "”超出范围（" + std::to_string(min) + "～" + std::to_string(max) + "）");
    return *value;
}

bool Call::flagParam(const std::string& name, bool fallback) const
{
    auto text = param(name);
    if (!text)
        return fallback;
    if (*text == "true")
        return true;
    if (*text == "false")
        return false;
    refuse(Code::BadParameter, "参数“" + name + "”应为 true 或 false");
}

std::pair<std::int64_t, std::int64_t> Call::page(std::int64_t defaultLimit) const
{
    return { intParam("offset", 0, 0, 1000000), intParam("limit", defaultLimit, 1, 100) };
}

const json& Call::body() const
{
    if (!m_body) {
        if (request.body.empty()) {
            m_body = json::object();
        } else {
            auto parsed = json::parse(request.body, nullptr, false);
            if (parsed.is_discarded() || !parsed.is_object())
                refuse(Code::BadRequest, "请求格式错误：需要 JSON 对象");
            m_body = std::move(parsed);
        }
    }
    return *m_body;
}

std::string Call::pictureURL(const std::string& name) const
{
    return name.empty() ? std::string() : m_baseURL + "pictures/" + name + ".png";
}

// DemoStore

DemoStore::DemoStore(Options options)
    : m_options(std::move(options))
{
    namespace fs = std::filesystem;
    fs::create_directories(m_options.dataFolder);
    fs::permissions(m_options.dataFolder, fs::perms::owner_all, fs::perm_options::replace);
    auto certificates = Certificates::ensureIn(m_options.dataFolder);
    m_authorityFile = certificates.authorityFile;

    bool fresh = !fs::exists(m_options.dataFolder + "/store.sqlite");
    m_db = std::make_unique<Database>(m_options.dataFolder + "/store.sqlite");
    createSchema(*m_db);
    if (fresh || !m_db->queryOne("SELECT value FROM meta WHERE key = 'seeded'")) {
        std::ifstream in(m_options.worldFile);
        if (!in)
            throw std::runtime_error("cannot read the world file " + m_options.worldFile);
        auto world = json::parse(in);
        m_db->transaction([&] { seedWorld(*m_db, world); });
        log("seeded the world from " + m_options.worldFile);
    }
    m_settings = readSettings(*m_db);
    if (m_options.approveAfterSeconds)
        m_settings.approveAfterSeconds = *m_options.approveAfterSeconds;

    m_server = std::make_unique<httplib::SSLServer>(certificates.certificateFile.c_str(), certificates.privateKeyFile.c_str());
    if (!m_server->is_valid())
        throw std::runtime_error("the HTTPS server could not load its certificate");
    m_server->set_payload_max_length(8 * 1024 * 1024);
    // Idle connections stay open longer than libcurl reuses one (118 seconds), so that a client
    // never sends a request into a connection the store is just closing. Each open connection
    // holds a thread; there are plenty.
    m_server->set_keep_alive_timeout(120);
    m_server->set_keep_alive_max_count(1000);
    m_server->new_task_queue = [] { return new httplib::ThreadPool(64); };
    installHandlers();
    addAccountRoutes(*this);
    addCatalogueRoutes(*this);
    addCartRoutes(*this);
    addOrderRoutes(*this);
    addFinanceRoutes(*this);
    addHomeRoutes(*this);
    addMessageRoutes(*this);
    addBundleRoutes(*this);
    addPaymentPages(*this);
    addFileRoutes(*this);
}

DemoStore::~DemoStore() = default;

std::string DemoStore::bind()
{
    if (m_options.port > 0) {
        if (!m_server->bind_to_port("127.0.0.1", m_options.port))
            throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(m_options.port));
        m_port = m_options.port;
    } else {
        m_port = m_server->bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    m_baseURL = "https://127.0.0.1:" + std::to_string(m_port) + "/";
    return m_baseURL;
}

void DemoStore::serve()
{
    m_server->listen_after_bind();
}

void DemoStore::stop()
{
    m_server->stop();
}

void DemoStore::closeForExit()
{
    // Taken and never given back: no request touches the database after it is closed. Every
    // request commits before it lets go of the lock, so nothing written is lost.
    m_mutex.lock();
    m_db.reset();
}

bool DemoStore::clientTooOld(const httplib::Request& request) const
{
    constexpr std::string_view prefix = "ios.store.client:";
    if (!request.has_header("Selto-Client-Version"))
        return false;
    std::string value = request.get_header_value("Selto-Client-Version");
    if (value.rfind(prefix, 0) != 0)
        return false;
    return compareVersions(std::string_view(value).substr(prefix.size()), m_settings.minClientVersion) < 0;
}

bool DemoStore::signIn(Call& call) const
{
    std::string token = call.sessionToken();
    if (token.empty())
        return false;
    auto row = call.db.queryOne("SELECT a.id, a.store_id FROM sessions s JOIN accounts a ON a.id = s.account_id WHERE s.token = ?1", { token });
    if (!row)
        return false;
    call.accountId = row->integer(0);
    call.storeId = row->integer(1);
    return true;
}

void DemoStore::api(const std::string& method, const std::string& pattern, Access access, Handler handler)
{
    auto wrapped = [this, access, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(m_mutex);
        Call call(request, response, *m_db, m_settings, m_baseURL);
        if (clientTooOld(request)) {
            writeEnvelope(response, 455, 455, "当前版本过低，请升级app");
            return;
        }
        try {
            if (access == Access::Session && !signIn(call)) {
                writeEnvelope(response, 401, 401, "请先登录");
                return;
            }
            json payload = handler(call);
            if (!payload.is_object())
                payload = json::object();
            writeEnvelope(response, 200, 200, "", std::move(payload));
        } catch (const ApiError& error) {
            log("  refused " + request.path + ": " + std::to_string(error.code()) + " " + error.desc());
            writeEnvelope(response, error.code() == Code::NotSignedIn ? 401 : 200, error.code(), error.desc());
        } catch (const std::exception& error) {
            log("  failed " + request.path + ": " + error.what());
            writeEnvelope(response, 500, 500, "服务器内部错误");
        }
    };
    if (method == "GET")
        m_server->Get(pattern, wrapped);
    else if (method == "POST")
        m_server->Post(pattern, wrapped);
    else
        throw std::logic_error("unsupported method " + method);
}

void DemoStore::page(const std::string& method, const std::string& pattern, PageHandler handler)
{
    auto wrapped = [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(m_mutex);
        Call call(request, response, *m_db, m_settings, m_baseURL);
        try {
            handler(call);
        } catch (const std::exception& error) {
            log("  failed " + request.path + ": " + error.what());
            response.status = 500;
            response.set_content("内部错误", "text/plain; charset=utf-8");
        }
    };
    if (method == "GET")
        m_server->Get(pattern, wrapped);
    else if (method == "POST")
        m_server->Post(pattern, wrapped);
    else
        throw std::logic_error("unsupported method " + method);
}

void DemoStore::installHandlers()
{
    m_server->set_logger([](const httplib::Request& request, const httplib::Response& response) {
        // The path only: queries and bodies may hold what does not belong in a log.
        log(request.method + " " + request.path + " -> " + std::to_string(response.status));
    });
    m_server->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& request, httplib::Response& response) {
        if (!response.body.empty() || response.status != 404)
            return httplib::Server::HandlerResponse::Unhandled;
        log("unknown path: " + request.method + " " + request.path);
        if (request.path.rfind("/api/", 0) == 0)
            writeEnvelope(response, 404, 404, "演示商店没有这个接口：" + request.method + " " + request.path);
        else
            response.set_content("演示商店没有这个地址：" + request.path + "\n", "text/plain; charset=utf-8");
        response.status = 404;
        return httplib::Server::HandlerResponse::Handled;
    }));
}

}
