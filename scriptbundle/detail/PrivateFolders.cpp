/*
 * Walks `relative` one name at a time from the opened base folder: each level is made when
 * missing, opened with O_NOFOLLOW and O_DIRECTORY so that a link or non-folder fails, and set to
 * exactly 0700. Descriptor owns the descriptor of each level, so every early return closes what is
 * open. openPrivateFolders hands the innermost descriptor to the caller, and makePrivateFolders
 * opens it and closes it at once.
 */
#include "scriptbundle/detail/PrivateFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace scriptbundle::detail {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    // Swaps instead of closing: the old descriptor passes to `other`, whose destructor closes it,
    // so the parent level closes when `next` leaves scope.
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Opens (making it first when missing) one level inside `parent`, never following a link.
int openLevel(int parent, const std::string& name)
{
    // EEXIST is let through; whether the existing entry is a real folder is decided by the open
    // below.
    if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    // Only the permission bits are compared, so an existing 0755 folder is narrowed to 0700; if
    // fchmod fails, the level is refused.
    if (::fstat(fd, &st) != 0 || ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}

int openPrivateFolders(const std::string& base, const std::string& relative)
{
    // The base is opened as given; only the levels below it are checked for links.
    Descriptor current(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (current.get() < 0)
        return -1;
    std::size_t start = 0;
    // For example, "a//./b" yields "a", "", "." and "b"; the empty name and "." are skipped, so
    // only a and b are opened. An empty `relative` returns the base itself.
    while (start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        std::string name = relative.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".")
            continue;
        if (name == "..")
            return -1;
        Descriptor next(openLevel(current.get(), name));
        if (next.get() < 0)
            return -1;
        current = std::move(next);
    }
    return current.release();
}

bool makePrivateFolders(const std::string& base, const std::string& relative)
{
    Descriptor folder(openPrivateFolders(base, relative));
    return folder.get() >= 0;
}

}
