#include "platform/net/detail/TransferEngine.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/net/CookieStorage.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

namespace net::detail {

namespace {

std::string trim(std::string_view s)
{
    auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return {};
    auto end = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(begin, end - begin + 1));
}

struct Active {
    std::uint64_t id { 0 };
    CURL* easy { nullptr };
    curl_slist* headerList { nullptr };
    TransferSpec spec;
    TransferEngine::Completion completion;
    TransferResult result;
    std::FILE* file { nullptr };
    char errorBuffer[CURL_ERROR_SIZE] {};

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
        return length;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return length;
    std::string name = trim(line.substr(0, colon));
    std::string value = trim(line.substr(colon + 1));
    if (name.empty())
        return length;
    auto [it, inserted] = active.result.headers.emplace(name, value);
    if (!inserted)
        it->second += ", " + value;
    return length;
}

void ensureCurlInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}

std::string cookieToJarLine(const Cookie& c)
{
    bool subdomains = !c.domain.empty() && c.domain.front() == '.';
    std::string line = c.isHTTPOnly ? "#HttpOnly_" : "";
    line += c.domain;
    line += subdomains ? "\tTRUE\t" : "\tFALSE\t";
    line += c.path.empty() ? "/" : c.path;
    line += c.isSecure ? "\tTRUE\t" : "\tFALSE\t";
    line += std::to_string(c.expiresDate ? static_cast<long long>(c.expiresDate->timeIntervalSince1970()) : 0LL);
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

struct TransferEngine::State {
    std::mutex mutex;
    std::vector<std::unique_ptr<Active>> toStart;
    std::vector<std::uint64_t> toAbort;
    bool stopping { false };
    std::uint64_t nextId { 1 };

    CURLM* multi { nullptr };
    std::map<std::uint64_t, std::unique_ptr<Active>> running; // engine thread only
    std::thread thread;
};

TransferEngine& TransferEngine::shared()
{
    static TransferEngine engine;
    return engine;
}

TransferEngine::TransferEngine()
    : m_state(std::make_unique<State>())
{
    // Completions are posted to the main loop, which must outlive this engine.
    dispatch::RunLoop::main();
    ensureCurlInitialised();
    m_state->multi = curl_multi_init();
    m_state->thread = std::thread([this] { run(); });
}

TransferEngine::~TransferEngine()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    curl_multi_wakeup(m_state->multi);
    m_state->thread.join();
    for (auto& [id, active] : m_state->running)
        curl_multi_remove_handle(m_state->multi, active->easy);
    m_state->running.clear();
    curl_multi_cleanup(m_state->multi);
}

std::uint64_t TransferEngine::start(TransferSpec spec, Completion completion)
{
    auto active = std::make_unique<Active>();
    active->spec = std::move(spec);
    active->completion = std::move(completion);
    std::uint64_t id;
    {
        std::lock_guard lock(m_state->mutex);
        id = m_state->nextId++;
        active->id = id;
        m_state->toStart.push_back(std::move(active));
    }
    curl_multi_wakeup(m_state->multi);
    return id;
}

void TransferEngine::abort(std::uint64_t id)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->toAbort.push_back(id);
    }
    curl_multi_wakeup(m_state->multi);
}

namespace {

bool configure(Active& a)
{
    auto& spec = a.spec;
    a.easy = curl_easy_init();
    if (!a.easy)
        return false;
    CURL* e = a.easy;
    curl_easy_setopt(e, CURLOPT_URL, spec.URL.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, a.errorBuffer);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, spec.stallSeconds);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, spec.stallSeconds);
    // Certificates are always checked; only the set of trusted authorities can change.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (spec.certificateAuthorityFile)
        curl_easy_setopt(e, CURLOPT_CAINFO, spec.certificateAuthorityFile->c_str());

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
        curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
        for (auto& c : spec.cookies)
            curl_easy_setopt(e, CURLOPT_COOKIELIST, cookieToJarLine(c).c_str());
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

// Writes what the reply changed in the transfer's jar back to the shared storage, so that
// concurrent transfers only ever apply their own changes.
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
    auto& storage = CookieStorage::shared();
    for (auto& before : a.spec.cookies) {
        bool kept = std::any_of(after.begin(), after.end(), [&](const Cookie& c) { return c.sameIdentity(before); });
        if (!kept)
            storage.deleteCookie(before);
    }
    for (auto& c : after) {
        bool unchanged = std::any_of(a.spec.cookies.begin(), a.spec.cookies.end(), [&](const Cookie& b) { return b == c; });
        if (!unchanged)
            storage.setCookie(c);
    }
}

void finish(CURLM* multi, std::unique_ptr<Active> a, CURLcode code, bool aborted)
{
    if (a->easy) {
        curl_multi_remove_handle(multi, a->easy);
        long status = 0;
        curl_easy_getinfo(a->easy, CURLINFO_RESPONSE_CODE, &status);
        a->result.statusCode = status;
        char* url = nullptr;
        if (curl_easy_getinfo(a->easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url)
            a->result.effectiveURL = url;
        if (a->spec.handleCookies)
            storeCookieChanges(*a);
    }
    if (a->file) {
        if (std::fclose(a->file) != 0)
            a->result.writeFailed = true;
        a->file = nullptr;
    }
    a->result.curlCode = code;
    a->result.aborted = aborted;
    a->result.errorText = a->errorBuffer;
    auto completion = std::move(a->completion);
    auto result = std::move(a->result);
    a.reset();
    if (completion)
        completion(std::move(result));
}

}

void TransferEngine::run()
{
    auto& s = *m_state;
    for (;;) {
        std::vector<std::unique_ptr<Active>> toStart;
        std::vector<std::uint64_t> toAbort;
        {
            std::lock_guard lock(s.mutex);
            if (s.stopping)
                return;
            toStart.swap(s.toStart);
            toAbort.swap(s.toAbort);
        }
        for (auto& a : toStart) {
            if (!configure(*a) || curl_multi_add_handle(s.multi, a->easy) != CURLM_OK) {
                finish(s.multi, std::move(a), CURLE_FAILED_INIT, false);
                continue;
            }
            s.running.emplace(a->id, std::move(a));
        }
        for (auto id : toAbort) {
            auto it = s.running.find(id);
            if (it == s.running.end())
                continue;
            auto a = std::move(it->second);
            s.running.erase(it);
            finish(s.multi, std::move(a), CURLE_ABORTED_BY_CALLBACK, true);
        }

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
            finish(s.multi, std::move(a), code, false);
        }
        curl_multi_poll(s.multi, nullptr, 0, 1000, nullptr);
    }
}

}
