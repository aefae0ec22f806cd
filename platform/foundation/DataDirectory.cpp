#include "platform/foundation/DataDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fnd {

namespace {

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string homeFolder()
{
    std::string home = env("HOME");
    if (!home.empty())
        return home;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

void stripTrailingSlashes(std::string& p)
{
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
}

}

bool DataDirectory::makePrivateDirectory(const std::string& path, unsigned mode)
{
    if (path.empty())
        return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            return false;
        if (st.st_uid == geteuid() && (st.st_mode & 07777) != mode)
            ::chmod(path.c_str(), mode);
        return true;
    }
    // Parents first, with ordinary permissions: only the folder asked for is private.
    for (std::size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        std::string parent = path.substr(0, pos);
        if (::mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        return false;
    ::chmod(path.c_str(), mode); // mkdir applies the umask
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DataDirectory::path()
{
    std::string p = env("CRATEMILL_HOME");
    if (p.empty()) {
        std::string xdg = env("XDG_DATA_HOME");
        // XDG base directories must be absolute; a relative one is ignored.
        if (!xdg.empty() && xdg.front() == '/')
            p = xdg + "/cratemill";
        else
            p = homeFolder() + "/.local/share/cratemill";
    }
    stripTrailingSlashes(p);
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0)
        makePrivateDirectory(p);
    return p;
}

std::string DataDirectory::subdirectory(std::string_view name)
{
    std::string p = path() + "/" + std::string(name);
    makePrivateDirectory(p);
    return p;
}

}
