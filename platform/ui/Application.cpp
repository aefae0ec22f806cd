/*
 * Implements the process-wide Application: one shared instance steps its state through active,
 * inactive and background while posting notifications, keeps weak references to its windows, and
 * opens URLs by spawning a desktop opener program. Web URLs need only the opener on PATH. Phone
 * URLs also need an answer from a scheme query program, which lookUpPhoneHandler gets on a
 * background queue and stores on the main run loop under m_phoneLock. A generation counter, bumped
 * by setSchemeQueryProgram and so by resetForTesting, drops answers to lookups started before the
 * bump. Children are started with posix_spawnp and an argv vector, never through a shell.
 */
#include "platform/ui/Application.h"

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace ui {

std::shared_ptr<Application> Application::sharedApplication()
{
    // A function-local static is built once, even with concurrent first calls. The constructor is
    // private, so make_shared cannot reach it and new is used; owning it through shared_ptr is
    // what lets shared_from_this work in the members below.
    static std::shared_ptr<Application> app(new Application());
    return app;
}

void Application::setApplicationState(ApplicationState target)
{
    auto self = std::static_pointer_cast<Application>(shared_from_this());
    auto post = [&](const char* name) { fnd::NotificationCenter::defaultCenter().postNotificationName(name, fnd::Value(self)); };
    // Orders the states by distance from active, so the loop knows which way to step. For example,
    // Active to Background posts WillResignActive, sets Inactive, then sets Background and posts
    // DidEnterBackground: "Will" notifications go out before the state changes, "Did" ones after.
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

bool isPhoneScheme(const std::string& scheme) { return scheme == "tel" || scheme == "telprompt"; }
bool isWebScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

// A name containing '/' is checked as a path. Otherwise each PATH entry is tried in turn, with
// "/usr/bin:/bin" used when PATH is unset.
bool programExists(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // Uses <= so that the last entry, which has no trailing ':', is still visited. Empty entries,
    // as in "a::b" or a trailing ':', are skipped rather than taken as the current directory.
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

// Starts the opener on the URL, one argument and no shell, and reaps it when it exits without
// anyone waiting for it. The URL starts with its scheme, so it cannot be read as an option.
bool startOpener(std::string program, const std::string& url)
{
    // argv points into the program copy and the caller's url, and both outlive the spawn call.
    std::vector<char*> argv { program.data(), const_cast<char*>(url.c_str()), nullptr };
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // A detached thread waits on the child so it does not linger as a zombie, and retries when the
    // wait is interrupted by a signal.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
    return true;
}

// Whether `<program> query default x-scheme-handler/<scheme>` exits with 0 and names something.
// Waits for the program: never on the main thread.
bool desktopHasHandler(std::string program, const std::string& scheme)
{
    if (!programExists(program))
        return false;
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; only the dup2 to stdout below, which drops
    // that flag, reaches it.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string query = "query", which = "default", type = "x-scheme-handler/" + scheme;
    std::vector<char*> argv { program.data(), query.data(), which.data(), type.data(), nullptr };
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end at once; otherwise read would never see end of file after
    // the child exits.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return false;
    }
    std::string output;
    char buffer[256];
    for (;;) {
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // The pipe is drained to the end so the child never blocks on a full pipe, but at most
        // about 4096 bytes are kept, plus one read's worth.
        if (output.size() < 4096)
            output.append(buffer, std::size_t(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    // Output made only of whitespace, such as a lone newline, counts as naming no handler.
    bool named = std::any_of(output.begin(), output.end(), [](unsigned char c) { return !std::isspace(c); });
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && named;
}

}

bool Application::canOpenURL(const std::string& url) const
{
    if (url.empty() || hasControlCharacters(url))
        return false;
    std::string scheme = schemeOf(url);
    if (isPhoneScheme(scheme)) {
        // The cached answer is copied under the lock and used afterwards, so the lock is not held
        // while lookUpPhoneHandler takes it again.
        std::optional<bool> known;
        {
            std::lock_guard lock(m_phoneLock);
            known = m_phoneHandler;
        }
        // An unknown answer starts a lookup and yields false for this call. A later call sees the
        // stored result once the main loop has applied it.
        if (!known)
            lookUpPhoneHandler();
        return known.value_or(false) && programExists(m_opener);
    }
    return isWebScheme(scheme) && programExists(m_opener);
}

bool Application::openURL(const std::string& url)
{
    // A custom handler replaces the default entirely, including its scheme and control-character
    // checks.
    if (m_handler)
        return m_handler(url);
    return defaultOpenURL(url);
}

bool Application::defaultOpenURL(const std::string& url)
{
    if (!canOpenURL(url))
        return false;
    // schemeOf lowercases but keeps the prefix length, so for "telprompt:+123" substr(9) is
    // ":+123" and the opener gets "tel:+123".
    std::string scheme = schemeOf(url);
    // The desktop's phone handler knows "tel:"; it asks before it dials, as "telprompt:" wants.
    if (scheme == "telprompt")
        return startOpener(m_opener, "tel" + url.substr(scheme.size()));
    return startOpener(m_opener, url);
}

void Application::lookUpPhoneHandler() const
{
    unsigned generation = 0;
    {
        std::lock_guard lock(m_phoneLock);
        // Only one lookup runs at a time. A second call while one is pending returns without
        // posting.
        if (m_phoneLookupRunning)
            return;
        m_phoneLookupRunning = true;
        // The generation at the start is carried through both posts and compared on the main loop.
        generation = m_phoneGeneration;
    }
    std::weak_ptr<const Application> weak = std::static_pointer_cast<const Application>(shared_from_this());
    // The program is copied into the task, so the background thread never reads m_schemeQuery. The
    // weak pointer lets the answer be dropped if the application is gone.
    dispatch::Queue::global().post([weak, generation, program = m_schemeQuery] {
        bool found = desktopHasHandler(program, "tel");
        dispatch::RunLoop::main().post([weak, generation, found] {
            auto self = weak.lock();
            if (!self)
                return;
            std::lock_guard lock(self->m_phoneLock);
            // A generation bumped meanwhile means the answer belongs to an older query program. It
            // is discarded, and the running flag, already cleared by that bump, is left alone.
            if (generation != self->m_phoneGeneration)
                return;
            self->m_phoneHandler = found;
            self->m_phoneLookupRunning = false;
        });
    });
}

void Application::setSchemeQueryProgram(std::string program)
{
    m_schemeQuery = std::move(program);
    std::lock_guard lock(m_phoneLock);
    // Invalidates any lookup in flight and forgets the cached answer, so the next canOpenURL asks
    // the new program.
    ++m_phoneGeneration;
    m_phoneHandler.reset();
    m_phoneLookupRunning = false;
}

void Application::setOpenURLHandler(URLHandler handler) { m_handler = std::move(handler); }

void Application::registerWindow(const std::shared_ptr<Window>& window)
{
    // Dead entries are pruned on each registration, so the list does not grow with destroyed
    // windows.
    std::erase_if(m_windows, [](auto& w) { return w.expired(); });
    m_windows.push_back(window);
}

void Application::setKeyWindow(const std::shared_ptr<Window>& window) { m_keyWindow = window; }

std::vector<std::shared_ptr<Window>> Application::windows() const
{
    std::vector<std::shared_ptr<Window>> result;
    // Windows already destroyed are skipped; the rest keep their registration order.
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
    // Goes through setSchemeQueryProgram so that an answer still on its way is dropped.
    setSchemeQueryProgram("xdg-mime");
    m_keyWindow.reset();
}

}
