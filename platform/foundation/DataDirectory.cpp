#include "platform/foundation/DataDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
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
    // Parents first, with ordinary permissions: only the folder asked for is private.
    for (std::size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        std::string parent = path.substr(0, pos);
        if (::mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    // The folder itself is never reached through a link: a link in its place is removed (its
    // target stays as it is) and a real folder made, and the mode is set on the opened folder.
    for (int attempt = 0; attempt < 4; ++attempt) {
        int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
            // mkdir applies the umask; a folder of another user is left as it is.
            if (ok && st.st_uid == geteuid() && (st.st_mode & 07777) != mode)
                ::fchmod(fd, mode);
            ::close(fd);
            return ok;
        }
        if (errno == ENOENT) {
            if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
                return false;
            continue;
        }
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || ::unlink(path.c_str()) != 0)
            return false; // a file in the folder's place, or something that cannot be opened
    }
    return false;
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
