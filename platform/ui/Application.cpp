#include "platform/ui/Application.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cctype>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace ui {

std::shared_ptr<Application> Application::sharedApplication()
{
    static std::shared_ptr<Application> app(new Application());
    return app;
}

void Application::setApplicationState(ApplicationState target)
{
    auto self = std::static_pointer_cast<Application>(shared_from_this());
    auto post = [&](const char* name) { fnd::NotificationCenter::defaultCenter().postNotificationName(name, fnd::Value(self)); };
    auto rank = [](ApplicationState s) { return s == ApplicationState::Active ? 0 : s == ApplicationState::Inactive ? 1 : 2; };
    while (m_state != target) {
        if (rank(target) > rank(m_state)) {
            if (m_state == ApplicationState::Active) {
                post(WillResignActiveNotification);
                m_state = ApplicationState::Inactive;
            } else {
                m_state = ApplicationState::Background;
                post(DidEnterBackgroundNotification);
            }
        } else {
            if (m_state == ApplicationState::Background) {
                post(WillEnterForegroundNotification);
                m_state = ApplicationState::Inactive;
            } else {
                m_state = ApplicationState::Active;
                post(DidBecomeActiveNotification);
            }
        }
    }
}

namespace {

std::string schemeOf(const std::string& url)
{
    auto colon = url.find(':');
    if (colon == std::string::npos)
        return {};
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme;
}

bool hasControlCharacters(const std::string& s)
{
    return std::any_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

bool isRecordedScheme(const std::string& scheme) { return scheme == "tel" || scheme == "telprompt" || scheme == "app-settings"; }
bool isWebScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

bool programExists(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        auto end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

}

bool Application::canOpenURL(const std::string& url) const
{
    if (url.empty() || hasControlCharacters(url))
        return false;
    std::string scheme = schemeOf(url);
    if (isRecordedScheme(scheme))
        return true;
    return isWebScheme(scheme) && programExists(m_opener);
}

bool Application::openURL(const std::string& url)
{
    if (m_handler)
        return m_handler(url);
    return defaultOpenURL(url);
}

bool Application::defaultOpenURL(const std::string& url)
{
    if (url.empty() || hasControlCharacters(url))
        return false;
    std::string scheme = schemeOf(url);
    if (isRecordedScheme(scheme)) {
        std::lock_guard lock(m_urlLock);
        m_openedURLs.push_back(url);
        return true;
    }
    if (!isWebScheme(scheme) || !programExists(m_opener))
        return false;
    // The URL is one argument of the opener; no shell sees it. It starts with the scheme, so
    // it cannot be read as an option.
    std::string program = m_opener;
    std::vector<char*> argv { program.data(), const_cast<char*>(url.c_str()), nullptr };
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // Reap the opener when it exits.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

void Application::setOpenURLHandler(URLHandler handler) { m_handler = std::move(handler); }

std::vector<std::string> Application::openedURLs() const
{
    std::lock_guard lock(m_urlLock);
    return m_openedURLs;
}

void Application::clearOpenedURLs()
{
    std::lock_guard lock(m_urlLock);
    m_openedURLs.clear();
}

void Application::registerWindow(const std::shared_ptr<Window>& window)
{
    std::erase_if(m_windows, [](auto& w) { return w.expired(); });
    m_windows.push_back(window);
}

void Application::setKeyWindow(const std::shared_ptr<Window>& window) { m_keyWindow = window; }

std::vector<std::shared_ptr<Window>> Application::windows() const
{
    std::vector<std::shared_ptr<Window>> result;
    for (auto& weak : m_windows)
        if (auto w = weak.lock())
            result.push_back(w);
    return result;
}

void Application::resetForTesting()
{
    m_state = ApplicationState::Active;
    m_badge = 0;
    m_handler = nullptr;
    m_opener = "xdg-open";
    clearOpenedURLs();
    m_keyWindow.reset();
}

}
