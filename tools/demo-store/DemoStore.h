#pragma once

#include "Database.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace httplib {
class SSLServer;
struct Request;
struct Response;
}

namespace demo {

using json = nlohmann::json;

// A request the store refuses: the reply carries the code and the Chinese text the screens show.
class ApiError : public std::exception {
public:
    ApiError(int code, std::string desc)
        : m_code(code)
        , m_desc(std::move(desc))
    {
    }
    int code() const { return m_code; }
    const std::string& desc() const { return m_desc; }
    const char* what() const noexcept override { return m_desc.c_str(); }

private:
    int m_code;
    std::string m_desc;
};

[[noreturn]] inline void refuse(int code, std::string desc)
{
    throw ApiError(code, std::move(desc));
}

// The codes of refused requests.
namespace Code {
constexpr int NotSignedIn = 401;     // answered with HTTP 401, as a missing session is
constexpr int BadRequest = 40000;    // the body is not a JSON object
constexpr int BadParameter = 40001;  // a missing member, or one of the wrong type
constexpr int OutOfRange = 40002;    // a number outside what the store accepts
constexpr int WrongPassword = 40010; // login refused
constexpr int NotFound = 40400;      // an unknown id
constexpr int Conflict = 40900;      // the state does not allow it (already paid, not yet approved ...)
constexpr int CouponUnusable = 40703;
}

// The settings of the world, read once at start.
struct Settings {
    std::string minClientVersion;
    std::string latestClientVersion;
    std::string smsCode;
    double cashOutMinimum { 50 };
    std::int64_t approveAfterSeconds { 30 };
    json conditionUnits = json::array();
    std::string hotline;
};

// One API call as a handler sees it: the request, the signed-in store (for calls that need a
// session) and checked readers of the path, the query and the JSON body.
class Call {
public:
    Call(const httplib::Request& request, httplib::Response& response, Database& db, const Settings& settings, std::string baseURL);

    const httplib::Request& request;
    httplib::Response& response;
    Database& db;
    const Settings& settings;
    std::int64_t storeId { 0 };
    std::int64_t accountId { 0 };

    // The path's n-th captured part (1-based), decoded.
    std::string segment(std::size_t n) const;
    // The n-th part as a positive id; refused as "<what>不存在" when it is no such number.
    std::int64_t idSegment(std::size_t n, const std::string& what) const;

    // The session cookie's value ("" when there is none).
    std::string sessionToken() const;

    std::optional<std::string> param(const std::string& name) const;
    // An integer query parameter within [min, max]; fallback when absent.
    std::int64_t intParam(const std::string& name, std::int64_t fallback, std::int64_t min, std::int64_t max) const;
    // "true" or "false" (anything else is refused); fallback when absent.
    bool flagParam(const std::string& name, bool fallback) const;
    // offset and limit of a paged list (limit at most 100).
    std::pair<std::int64_t, std::int64_t> page(std::int64_t defaultLimit = 20) const;

    // The JSON body: an object ({} for none); anything else is refused.
    const json& body() const;

    // "https://127.0.0.1:<port>/"
    const std::string& baseURL() const { return m_baseURL; }
    std::string pictureURL(const std::string& name) const;

private:
    std::string m_baseURL;
    mutable std::optional<json> m_body;
};

// Readers of members of a JSON object that refuse a missing member or one of the wrong type,
// naming it in the reply.
std::int64_t requireInteger(const json& object, const char* key, std::int64_t min, std::int64_t max);
std::optional<std::int64_t> optionalInteger(const json& object, const char* key, std::int64_t min, std::int64_t max);
double requireNumber(const json& object, const char* key, double min, double max);
std::string requireText(const json& object, const char* key, std::size_t maxLength, bool allowEmpty = false);
std::optional<std::string> optionalText(const json& object, const char* key, std::size_t maxLength);
bool optionalFlag(const json& object, const char* key, bool fallback);
const json& requireArray(const json& object, const char* key, std::size_t maxCount);

// A number for a reply: whole numbers as integers (so that 5 reads "5", not "5.0").
json numberJson(double value);

// The store's clock: the time every reply, record and rule of the store reads. It is the
// system's clock, unless the store was started at another moment (--clock), from which it then
// runs on in step with the system's clock. (The certificates alone read the system's clock.)
std::time_t now();
// Sets the store's clock to read moment now, and to run on from there.
void setClock(std::time_t moment);
// A moment as --clock takes it: "yyyy-MM-dd HH:mm[:ss]" (or with a "T" between the day and the
// time) in the local time zone, or "@" and seconds since 1970-01-01 00:00:00 UTC.
std::optional<std::time_t> parseMoment(const std::string& text);

// Local time as "yyyy-MM-dd HH:mm:ss", the form of every date in the replies.
std::string formatTime(std::time_t time);
// The start of the store's today (local), in seconds.
std::time_t startOfToday();
// The start of the local day that moment lies in.
std::time_t startOfDay(std::time_t moment);
// Numeric comparison of version texts ("2.10" after "2.9"): <0, 0, >0.
int compareVersions(std::string_view a, std::string_view b);
// Texts as the screens count them: UTF-8 code points.
std::size_t characterCount(std::string_view text);
std::string randomToken();

enum class Access {
    Public,  // no session needed (login, registration, version checks)
    Session, // the session cookie must name a signed-in store; else HTTP 401
};

// The demo store: an HTTPS server on 127.0.0.1 with the store API, the payment pages, the
// pictures and the script-bundle archives, its state in SQLite.
class DemoStore {
public:
    struct Options {
        std::string dataFolder;
        std::string worldFile;
        std::string picturesFolder;
        std::string resourcesFolder;
        int port { 0 };
        std::optional<std::int64_t> approveAfterSeconds;
    };

    explicit DemoStore(Options);
    ~DemoStore();

    // Binds the port; returns the base URL ("https://127.0.0.1:<port>/").
    std::string bind();
    // Serves until stop().
    void serve();
    void stop();
    // Closes the database for a process that ends without waiting for its open connections.
    void closeForExit();

    const std::string& authorityFile() const { return m_authorityFile; }
    const Options& options() const { return m_options; }
    const Settings& settings() const { return m_settings; }

    using Handler = std::function<json(Call&)>;
    // A call of the store API: its reply is the {"data": {...}} envelope.
    void api(const std::string& method, const std::string& pattern, Access, Handler);
    // A page or a file: the handler writes the whole response.
    using PageHandler = std::function<void(Call&)>;
    void page(const std::string& method, const std::string& pattern, PageHandler);

private:
    void installHandlers();
    bool clientTooOld(const httplib::Request&) const;
    bool signIn(Call&) const;

    Options m_options;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::mutex m_mutex; // one request at a time touches the database
    Settings m_settings;
    std::string m_authorityFile;
    std::string m_baseURL;
    int m_port { 0 };
};

// The areas of the store API, each in a file of its own.
void addAccountRoutes(DemoStore&);
void addCatalogueRoutes(DemoStore&);
void addCartRoutes(DemoStore&);
void addOrderRoutes(DemoStore&);
void addFinanceRoutes(DemoStore&);
void addHomeRoutes(DemoStore&);
void addMessageRoutes(DemoStore&);
void addBundleRoutes(DemoStore&);
void addPaymentPages(DemoStore&);
void addFileRoutes(DemoStore&);

// The database's tables, and the world file's content put into them on the first start.
void createSchema(Database&);
void seedWorld(Database&, const json& world);
Settings readSettings(Database&);

// Whether the log should say more (DEMO_STORE_VERBOSE); every line goes to stderr.
void log(const std::string& line);

}
