#include "platform/net/detail/TransferEngine.h"

#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/net/CookieStorage.h"
#include "platform/net/detail/URLParts.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

namespace net::detail {

namespace {

std::string_view trim(std::string_view s)
{
    auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return {};
    auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

struct Active {
    std::uint64_t id { 0 };
    CURL* easy { nullptr };
    curl_slist* headerList { nullptr };
    TransferSpec spec;
    TransferEngine::Completion completion;
    TransferResult result;
    // The URL of the hop under way and the status of the reply it is reading.
    std::string currentURL;
    long hopStatus { 0 };
    // The Set-Cookie headers of every hop, and how far the system's clock, by which libcurl's
    // cookie engine judges expiry, was ahead of the platform clock when the transfer was set up.
    std::vector<std::string> setCookieHeaders;
    std::int64_t systemClockAhead { 0 };
    std::FILE* file { nullptr };
    char errorBuffer[CURL_ERROR_SIZE] {};
    // Set up by start(); a transfer that could not be set up ends at once.
    bool configured { false };

    ~Active()
    {
        if (file)
            std::fclose(file);
        if (easy)
            curl_easy_cleanup(easy);
        if (headerList)
            curl_slist_free_all(headerList);
    }
};

size_t writeBody(char* data, size_t size, size_t count, void* context)
{
    auto& active = *static_cast<Active*>(context);
    size_t length = size * count;
    if (active.spec.activity)
        active.spec.activity->fetch_add(1);
    if (active.file) {
        if (std::fwrite(data, 1, length, active.file) != length) {
            active.result.writeFailed = true;
            return 0;
        }
        return length;
    }
    active.result.body.append(data, length);
    return length;
}

// Whether the URL starts with "https:" (scheme names ignore case).
bool hasHTTPSScheme(std::string_view URL)
{
    constexpr std::string_view scheme = "https:";
    if (URL.size() < scheme.size())
        return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(URL[i])) != scheme[i])
            return false;
    }
    return true;
}

bool isIdempotent(const std::string& method)
{
    return method == "GET" || method == "HEAD";
}

// The redirect's target resolved as libcurl resolves it when it follows.
std::optional<std::string> redirectTarget(const std::string& from, const std::string& location)
{
    CURLU* h = curl_url();
    if (!h)
        return std::nullopt;
    std::optional<std::string> target;
    char* text = nullptr;
    if (curl_url_set(h, CURLUPART_URL, from.c_str(), 0) == CURLUE_OK
        && curl_url_set(h, CURLUPART_URL, location.c_str(), CURLU_URLENCODE | CURLU_ALLOW_SPACE) == CURLUE_OK
        && curl_url_get(h, CURLUPART_URL, &text, 0) == CURLUE_OK && text) {
        target = text;
        curl_free(text);
    }
    curl_url_cleanup(h);
    return target;
}

bool mayFollow(const TransferSpec& spec, const std::string& from, const std::string& to)
{
    auto source = parseURL(from);
    auto target = parseURL(to);
    if (!source || !target)
        return false;
    if (target->scheme != "https" && (target->scheme != "http" || source->scheme == "https" || spec.requireHTTPS))
        return false;
    return spec.followRedirectsToOtherHosts || target->host == source->host;
}

// At the end of a redirect's headers: an allowed target becomes the next hop; any other stops the
// transfer here, before libcurl follows it.
bool acceptHeaderBlockEnd(Active& active)
{
    if (active.hopStatus < 300 || active.hopStatus > 399 || !isIdempotent(active.spec.method))
        return true;
    auto location = active.result.headers.find("Location");
    if (location == active.result.headers.end())
        return true;
    auto target = redirectTarget(active.currentURL, location->second);
    if (!target || !mayFollow(active.spec, active.currentURL, *target)) {
        active.result.redirectRefused = true;
        return false;
    }
    active.currentURL = std::move(*target);
    return true;
}

size_t readHeader(char* data, size_t size, size_t count, void* context)
{
    auto& active = *static_cast<Active*>(context);
    size_t length = size * count;
    if (active.spec.activity)
        active.spec.activity->fetch_add(1);
    std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        // A new reply begins (after an interim reply or a redirect): only the last one counts.
        active.result.headers.clear();
        auto space = line.find(' ');
        long status = 0;
        if (space != std::string_view::npos) {
            auto code = line.substr(space + 1, 3);
            std::from_chars(code.data(), code.data() + code.size(), status);
        }
        active.hopStatus = status;
        return length;
    }
    if (trim(line).empty())
        return acceptHeaderBlockEnd(active) ? length : 0;
    auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return length;
    std::string_view name = trim(line.substr(0, colon));
    std::string_view value = trim(line.substr(colon + 1));
    if (name.empty())
        return length;
    if (active.spec.handleCookies && equalsIgnoringCase(name, "Set-Cookie"))
        active.setCookieHeaders.emplace_back(value);
    auto it = active.result.headers.find(name);
    if (it == active.result.headers.end())
        active.result.headers.emplace_hint(it, std::string(name), std::string(value));
    else
        it->second.append(", ").append(value);
    return length;
}

// Seconds the system's clock, by which libcurl's cookie engine judges expiry, is ahead of the
// platform clock: none on the real clock, which is the system's.
std::int64_t systemClockAhead()
{
    auto clock = dispatch::Clock::current();
    if (dynamic_cast<const dispatch::RealClock*>(clock.get()))
        return 0;
    return std::int64_t(std::time(nullptr)) - std::int64_t(std::floor(clock->wallTime()));
}

void ensureCurlInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}

std::string cookieToJarLine(const Cookie& c, std::int64_t systemClockAhead)
{
    bool subdomains = !c.domain.empty() && c.domain.front() == '.';
    std::string line = c.isHTTPOnly ? "#HttpOnly_" : "";
    line += c.domain;
    line += subdomains ? "\tTRUE\t" : "\tFALSE\t";
    line += c.path.empty() ? "/" : c.path;
    line += c.isSecure ? "\tTRUE\t" : "\tFALSE\t";
    long long expires = 0; // a session cookie
    if (c.expiresDate) {
        // 0 would make it a session cookie: one that has expired is at 1. Far dates stop at the
        // year 9999.
        double t = c.expiresDate->timeIntervalSince1970() + double(systemClockAhead);
        expires = t >= 1 ? static_cast<long long>(std::min(t, 253402300799.0)) : 1;
    }
    line += std::to_string(expires);
    line += "\t" + c.name + "\t" + c.value;
    return line;
}

std::optional<Cookie> cookieFromJarLine(std::string_view line)
{
    Cookie c;
    constexpr std::string_view httpOnly = "#HttpOnly_";
    if (line.starts_with(httpOnly)) {
        c.isHTTPOnly = true;
        line.remove_prefix(httpOnly.size());
    } else if (line.starts_with("#")) {
        return std::nullopt;
    }
    std::vector<std::string_view> fields;
    for (int i = 0; i < 6; ++i) {
        auto tab = line.find('\t');
        if (tab == std::string_view::npos)
            return std::nullopt;
        fields.push_back(line.substr(0, tab));
        line.remove_prefix(tab + 1);
    }
    fields.push_back(line);
    c.domain = std::string(fields[0]);
    bool subdomains = fields[1] == "TRUE";
    if (subdomains && !c.domain.starts_with("."))
        c.domain.insert(c.domain.begin(), '.');
    c.path = std::string(fields[2]);
    c.isSecure = fields[3] == "TRUE";
    long long expires = std::atoll(std::string(fields[4]).c_str());
    if (expires > 0)
        c.expiresDate = fnd::Date(static_cast<double>(expires));
    c.name = std::string(fields[5]);
    c.value = std::string(fields[6]);
    if (c.name.empty() || c.domain.empty())
        return std::nullopt;
    return c;
}

namespace {

// A transfer that has ended, waiting to be posted to the main loop with the others of its pass.
struct Ended {
    TransferEngine::Completion completion;
    TransferResult result;
};

// Easy handles of ended transfers, kept for later ones: those that never had cookies, and those
// that did. A handle is reset when it is taken.
struct IdleHandles {
    std::vector<CURL*> plain;
    std::vector<CURL*> withCookies;
};

// A handle given back by an ended transfer.
struct Returned {
    CURL* easy;
    bool hadCookies;
};

}

struct TransferEngine::State {
    std::mutex mutex;
    std::vector<std::unique_ptr<Active>> toStart;
    std::vector<std::uint64_t> toAbort;
    // The engine's thread has been woken and has not yet taken the queues since.
    bool wakePending { false };
    bool stopping { false };
    std::uint64_t nextId { 1 };

    IdleHandles idleHandles;

    CURLM* multi { nullptr };
    // Engine thread only.
    std::map<std::uint64_t, std::unique_ptr<Active>> running;
    std::vector<Returned> returned;
    std::vector<Ended> ended;
    std::thread thread;
};

// The engine's thread, its transfers' completions and the tasks they post reach the engine, the
// cookie storage and the main run loop at any time, and tasks may be cancelled while the process
// exits. Like the main run loop, the engine and the cookie storage are therefore made once and
// never destroyed. Only the engine's thread ends at exit, before libcurl's TLS library cleans up.
TransferEngine& TransferEngine::shared()
{
    static auto* engine = new TransferEngine;
    return *engine;
}

TransferEngine::TransferEngine()
    : m_state(std::make_unique<State>())
{
    // Completions are posted to the main loop, which must outlive this engine.
    dispatch::RunLoop::main();
    ensureCurlInitialised();
    m_state->multi = curl_multi_init();
    curl_multi_setopt(m_state->multi, CURLMOPT_MAXCONNECTS, MaxCachedConnections);
    // Neither the connections per host nor the total are capped: a request never waits in a
    // queue of libcurl's, where its timeout would run while nothing was sent.
    m_state->thread = std::thread([this] { run(); });
    // Registered after libcurl's set-up, so it runs before the clean-up that set-up registered.
    std::atexit([] { shared().stopThread(); });
}

void TransferEngine::stopThread()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    curl_multi_wakeup(m_state->multi);
    // Transfers still under way simply end with the process; later starts and aborts only queue.
    if (m_state->thread.joinable() && m_state->thread.get_id() != std::this_thread::get_id())
        m_state->thread.join();
}

namespace {
bool configure(Active&, CURL* reused);
}

std::uint64_t TransferEngine::start(TransferSpec spec, Completion completion)
{
    auto active = std::make_unique<Active>();
    active->spec = std::move(spec);
    active->completion = std::move(completion);
    // The handle is set up here, on the starting thread, which leaves the engine's thread only the
    // transfer itself.
    CURL* reused = nullptr;
    {
        std::lock_guard lock(m_state->mutex);
        auto& pool = active->spec.handleCookies ? m_state->idleHandles.withCookies : m_state->idleHandles.plain;
        if (!pool.empty()) {
            reused = pool.back();
            pool.pop_back();
        }
    }
    active->configured = configure(*active, reused);
    dispatch::BackgroundWork::begin();
    std::uint64_t id;
    bool wake;
    {
        std::lock_guard lock(m_state->mutex);
        id = m_state->nextId++;
        active->id = id;
        m_state->toStart.push_back(std::move(active));
        wake = !std::exchange(m_state->wakePending, true);
    }
    if (wake)
        curl_multi_wakeup(m_state->multi);
    return id;
}

void TransferEngine::abort(std::uint64_t id)
{
    bool wake;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->toAbort.push_back(id);
        wake = !std::exchange(m_state->wakePending, true);
    }
    if (wake)
        curl_multi_wakeup(m_state->multi);
}

namespace {

// Called by libcurl (OpenSSL) once the system's authorities are in the connection's store: adds
// every certificate of the application's authority file to them. A file that cannot be read or
// holds no certificate fails the transfer, as a bad authority file always did.
CURLcode addAuthorities(CURL*, void* context, void* data)
{
    const auto& path = *static_cast<const std::string*>(data);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(context));
    BIO* file = BIO_new_file(path.c_str(), "r");
    if (!store || !file) {
        BIO_free(file);
        return CURLE_SSL_CACERT_BADFILE;
    }
    int added = 0;
    while (X509* certificate = PEM_read_bio_X509(file, nullptr, nullptr, nullptr)) {
        // One already in the store (from the system, or twice in the file) is no failure.
        if (X509_STORE_add_cert(store, certificate) == 1 || ERR_GET_REASON(ERR_peek_last_error()) == X509_R_CERT_ALREADY_IN_HASH_TABLE)
            ++added;
        X509_free(certificate);
    }
    ERR_clear_error();
    BIO_free(file);
    return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

// Sets the transfer's handle up: `reused` (an idle handle of a transfer of the same kind, reset
// here) or a new one. A reset keeps the handle's cookie jar and leaves its cookie engine on, so a
// handle that had cookies is emptied of them and serves only transfers that load cookies (which
// turn the engine on anyway): no transfer sees another's cookies and none without cookies gets a jar.
bool configure(Active& a, CURL* reused)
{
    auto& spec = a.spec;
    if (reused) {
        if (spec.handleCookies)
            curl_easy_setopt(reused, CURLOPT_COOKIELIST, "ALL");
        curl_easy_reset(reused);
        a.easy = reused;
    } else {
        a.easy = curl_easy_init();
    }
    if (!a.easy)
        return false;
    CURL* e = a.easy;
    a.currentURL = spec.URL;
    bool secure = spec.requireHTTPS || hasHTTPSScheme(spec.URL);
    curl_easy_setopt(e, CURLOPT_URL, spec.URL.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, spec.requireHTTPS ? "https" : "http,https");
    // The header callback decides on every redirect; this only backs it up.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, a.errorBuffer);
    if (isIdempotent(spec.method)) {
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    } else {
        // libcurl sends a request again, unasked, when a reused connection closes before any
        // byte of the reply: the server may have carried out the first one. A request that is
        // not idempotent therefore always gets a connection of its own (it may serve others
        // afterwards) and follows no redirect, so that it reaches the wire at most once.
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    }
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, spec.stallSeconds);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, spec.stallSeconds);
    // Certificates are always checked; an authority file only adds to the system's authorities.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (spec.certificateAuthorityFile) {
#if LIBCURL_VERSION_NUM >= 0x075700
        // The store that gets the added authorities is this transfer's own, not libcurl's
        // cached one that transfers without the file share.
        curl_easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 0L);
#endif
        curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, addAuthorities);
        curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, &*spec.certificateAuthorityFile);
    }

    const std::string& m = spec.method;
    if (m == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (m == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        if (m != "POST")
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, m.c_str());
        if (m == "POST" || m == "PUT" || m == "PATCH" || !spec.body.empty()) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(spec.body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, spec.body.data());
        }
    }

    for (auto& [name, value] : spec.headers) {
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        a.headerList = curl_slist_append(a.headerList, line.c_str());
    }
    // No "Expect: 100-continue" round trip.
    a.headerList = curl_slist_append(a.headerList, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, a.headerList);

    if (spec.handleCookies) {
        a.systemClockAhead = systemClockAhead();
        curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
        for (auto& c : spec.cookies)
            curl_easy_setopt(e, CURLOPT_COOKIELIST, cookieToJarLine(c, a.systemClockAhead).c_str());
    }

    if (!spec.downloadPath.empty()) {
        a.file = std::fopen(spec.downloadPath.c_str(), "wb");
        if (!a.file) {
            a.result.writeFailed = true;
            return false;
        }
    }
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &a);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &a);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &a);
    return true;
}

// Whether the reply's last Set-Cookie of the name gave a Max-Age, which libcurl counts on from
// the system's clock; an Expires date is a date on any clock.
bool lifetimeFromMaxAge(const std::vector<std::string>& setCookieHeaders, const std::string& name)
{
    bool maxAge = false;
    for (std::string_view header : setCookieHeaders) {
        auto end = header.find(';');
        auto pair = header.substr(0, end);
        if (trim(pair.substr(0, pair.find('='))) != name)
            continue;
        maxAge = false;
        while (end != std::string_view::npos) {
            header.remove_prefix(end + 1);
            end = header.find(';');
            auto attribute = header.substr(0, end);
            maxAge = maxAge || equalsIgnoringCase(trim(attribute.substr(0, attribute.find('='))), "Max-Age");
        }
    }
    return maxAge;
}

// Writes what the reply changed in the transfer's jar back to the shared storage, so that
// concurrent transfers only ever apply their own changes. Expiry read from the jar is on the
// system's clock: a lifetime (Max-Age) and what was loaded go back onto the platform clock.
void storeCookieChanges(Active& a)
{
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(a.easy, CURLINFO_COOKIELIST, &list) != CURLE_OK)
        return;
    std::vector<Cookie> after;
    for (auto* item = list; item; item = item->next) {
        if (auto c = cookieFromJarLine(item->data))
            after.push_back(*c);
    }
    curl_slist_free_all(list);
    auto onPlatformClock = [&](Cookie c) {
        if (c.expiresDate)
            c.expiresDate = c.expiresDate->dateByAddingTimeInterval(-double(a.systemClockAhead));
        return c;
    };
    auto& storage = CookieStorage::shared();
    for (auto& before : a.spec.cookies) {
        bool kept = std::any_of(after.begin(), after.end(), [&](const Cookie& c) { return c.sameIdentity(before); });
        if (!kept)
            storage.deleteCookie(before);
    }
    for (auto& c : after) {
        Cookie moved = onPlatformClock(c);
        bool unchanged = std::any_of(a.spec.cookies.begin(), a.spec.cookies.end(), [&](const Cookie& b) { return b == moved; });
        if (!unchanged)
            storage.setCookie(lifetimeFromMaxAge(a.setCookieHeaders, c.name) ? moved : c);
    }
}

// Reads the transfer's outcome and queues its completion in `ended`.
void finish(CURLM* multi, std::unique_ptr<Active> a, CURLcode code, bool aborted, std::vector<Returned>& returned, std::vector<Ended>& ended)
{
    if (a->easy) {
        curl_multi_remove_handle(multi, a->easy);
        long status = 0;
        curl_easy_getinfo(a->easy, CURLINFO_RESPONSE_CODE, &status);
        a->result.statusCode = a->result.redirectRefused ? a->hopStatus : status;
        char* url = nullptr;
        if (curl_easy_getinfo(a->easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url && a->spec.URL != url)
            a->result.effectiveURL = url;
        if (a->spec.handleCookies && a->spec.storeReplyCookies)
            storeCookieChanges(*a);
    }
    if (a->easy) {
        // The buffer goes with the transfer; the rest of the handle's set-up is reset when it is taken again.
        curl_easy_setopt(a->easy, CURLOPT_ERRORBUFFER, nullptr);
        returned.push_back({ a->easy, a->spec.handleCookies });
        a->easy = nullptr;
    }
    if (a->file) {
        if (std::fclose(a->file) != 0)
            a->result.writeFailed = true;
        a->file = nullptr;
    }
    a->result.curlCode = a->result.redirectRefused && !aborted ? CURLE_OK : code;
    a->result.aborted = aborted;
    if (a->errorBuffer[0])
        a->result.errorText = a->errorBuffer;
    ended.push_back({ std::move(a->completion), std::move(a->result) });
}

// Hands the transfers that ended in this pass to the main loop in one task, then stops counting
// them as background work.
void postEnded(std::vector<Ended>& ended)
{
    if (ended.empty())
        return;
    std::size_t count = ended.size();
    dispatch::RunLoop::main().post([ended = std::move(ended)]() mutable {
        for (auto& e : ended) {
            if (e.completion)
                e.completion(std::move(e.result));
        }
    });
    ended.clear();
    dispatch::BackgroundWork::end(count);
}

}

void TransferEngine::run()
{
    auto& s = *m_state;
    std::vector<std::unique_ptr<Active>> toStart;
    std::vector<std::uint64_t> toAbort;
    std::vector<CURL*> surplus;
    for (;;) {
        {
            std::lock_guard lock(s.mutex);
            if (s.stopping)
                return;
            toStart.swap(s.toStart);
            toAbort.swap(s.toAbort);
            s.wakePending = false;
        }
        for (auto& a : toStart) {
            if (!a->configured || curl_multi_add_handle(s.multi, a->easy) != CURLM_OK) {
                finish(s.multi, std::move(a), CURLE_FAILED_INIT, false, s.returned, s.ended);
                continue;
            }
            s.running.emplace(a->id, std::move(a));
        }
        toStart.clear();
        for (auto id : toAbort) {
            auto it = s.running.find(id);
            if (it == s.running.end())
                continue;
            auto a = std::move(it->second);
            s.running.erase(it);
            finish(s.multi, std::move(a), CURLE_ABORTED_BY_CALLBACK, true, s.returned, s.ended);
        }
        toAbort.clear();

        int stillRunning = 0;
        curl_multi_perform(s.multi, &stillRunning);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(s.multi, &queued)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            Active* raw = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
            CURLcode code = msg->data.result;
            if (!raw)
                continue;
            auto it = s.running.find(raw->id);
            if (it == s.running.end())
                continue;
            auto a = std::move(it->second);
            s.running.erase(it);
            finish(s.multi, std::move(a), code, false, s.returned, s.ended);
        }
        // The handles first, so that the requests the completions start find them.
        if (!s.returned.empty()) {
            {
                std::lock_guard lock(s.mutex);
                for (auto& r : s.returned) {
                    // A handle that ran the cookie engine is not kept: libcurl (7.88) leaks the
                    // entry that turned the engine on once such a handle is reset.
                    auto& pool = s.idleHandles.plain;
                    if (!r.hadCookies && pool.size() < MaxIdleHandles)
                        pool.push_back(r.easy);
                    else
                        surplus.push_back(r.easy);
                }
            }
            s.returned.clear();
            for (auto* easy : surplus)
                curl_easy_cleanup(easy);
            surplus.clear();
        }
        postEnded(s.ended);
        curl_multi_poll(s.multi, nullptr, 0, 1000, nullptr);
    }
}

}
