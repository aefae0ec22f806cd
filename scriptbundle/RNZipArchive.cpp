#include "scriptbundle/RNZipArchive.h"

#include "scriptbundle/detail/PrivateFolders.h"

#include <minizip/unzip.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

constexpr unsigned long kMadeByUnix = 3;
constexpr std::size_t kBufferSize = 256 * 1024;

struct ArchiveCloser {
    void operator()(void* archive) const { unzClose(archive); }
};
using Archive = std::unique_ptr<void, ArchiveCloser>;

struct Entry {
    std::string name;
    bool isDirectory { false };
};

// Reads the current entry's name and refuses special files (links, devices, pipes).
bool readEntry(unzFile archive, Entry& entry)
{
    unz_file_info64 info {};
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    std::string name(info.size_filename, '\0');
    if (unzGetCurrentFileInfo64(archive, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    if (!RNZipArchive::isContainedEntryName(name))
        return false;
    bool isDirectory = name.back() == '/';
    if ((info.version >> 8) == kMadeByUnix) {
        unsigned long mode = (info.external_fa >> 16) & S_IFMT;
        if (mode == S_IFDIR)
            isDirectory = true;
        else if (mode != 0 && mode != S_IFREG)
            return false;
    }
    entry.name = std::move(name);
    entry.isDirectory = isDirectory;
    return true;
}

// The folders of the destination this unpacking has opened, by their path inside it ("" for the
// destination itself): each is made and checked once (0700 at every level, never entered through a
// link), and its entries are written relative to its descriptor.
class Folders {
public:
    explicit Folders(std::string destination)
        : m_destination(std::move(destination))
    {
    }
    ~Folders() { closeAll(); }
    Folders(const Folders&) = delete;
    Folders& operator=(const Folders&) = delete;

    // The folder's descriptor, or -1 when it cannot be made.
    int open(const std::string& relative)
    {
        auto it = m_open.find(relative);
        if (it != m_open.end())
            return it->second;
        int fd = scriptbundle::detail::openPrivateFolders(m_destination, relative);
        if (fd < 0)
            return -1;
        if (m_open.size() >= kMaxOpenFolders)
            closeAll();
        m_open.emplace(relative, fd);
        return fd;
    }

private:
    static constexpr std::size_t kMaxOpenFolders = 64;
    void closeAll()
    {
        for (auto& [path, fd] : m_open)
            ::close(fd);
        m_open.clear();
    }

    std::string m_destination;
    std::unordered_map<std::string, int> m_open;
};

bool writeAll(int fd, const char* at, std::size_t left)
{
    while (left > 0) {
        ssize_t written = ::write(fd, at, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// A new file of a name of our own in the folder (0600, never an existing file or a link).
int createTemporary(int folder, std::string& name)
{
    static std::atomic<unsigned> counter { 0 };
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = ".unzip-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
        int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Moves the finished file at `temporary` to `name` in one step: readers of `name` see the earlier
// file or the new one, whole. A plain rename over an existing file makes ext4 write the new file
// out at once (its guard for programs that replace files without syncing), a wait for every entry;
// so an existing file is swapped with the new one (renameat2 RENAME_EXCHANGE) and then removed
// under the temporary name. A folder standing at `name` is refused, as before.
bool putInPlace(int folder, const std::string& temporary, const std::string& name)
{
    struct stat existing {};
    if (::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT && ::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0;
    if (S_ISDIR(existing.st_mode))
        return false;
    if (::renameat2(folder, temporary.c_str(), folder, name.c_str(), RENAME_EXCHANGE) == 0) {
        ::unlinkat(folder, temporary.c_str(), 0); // the earlier file
        return true;
    }
    // A file system without the swap.
    return (errno == EINVAL || errno == ENOSYS) && ::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0;
}

// Writes the current entry to a new file next to its place and, once it is whole and its CRC
// checked, renames it into place: a file of the same name is replaced at once, never seen half
// written, and no file is ever opened for truncation. A failed entry leaves no file of its own.
bool writeCurrentEntry(unzFile archive, int folder, const std::string& name, char* buffer)
{
    if (unzOpenCurrentFile(archive) != UNZ_OK)
        return false;
    std::string temporary;
    int fd = createTemporary(folder, temporary);
    if (fd < 0) {
        unzCloseCurrentFile(archive);
        return false;
    }
    // Exactly owner-only, whatever the umask.
    bool ok = ::fchmod(fd, 0600) == 0;
    while (ok) {
        int got = unzReadCurrentFile(archive, buffer, static_cast<unsigned>(kBufferSize));
        if (got == 0)
            break;
        ok = got > 0 && writeAll(fd, buffer, static_cast<std::size_t>(got));
    }
    if (::close(fd) != 0)
        ok = false;
    // Closing checks the entry's CRC.
    if (unzCloseCurrentFile(archive) != UNZ_OK)
        ok = false;
    if (ok)
        ok = putInPlace(folder, temporary, name);
    if (!ok)
        ::unlinkat(folder, temporary.c_str(), 0);
    return ok;
}

}

bool RNZipArchive::isContainedEntryName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool RNZipArchive::unzipFileAtPath(const std::string& archivePath, const std::string& destinationPath)
{
    Archive archive(unzOpen64(archivePath.c_str()));
    if (!archive)
        return false;

    std::vector<Entry> entries;
    int status = unzGoToFirstFile(archive.get());
    while (status == UNZ_OK) {
        Entry entry;
        if (!readEntry(archive.get(), entry))
            return false;
        entries.push_back(std::move(entry));
        status = unzGoToNextFile(archive.get());
    }
    if (status != UNZ_END_OF_LIST_OF_FILE)
        return false;

    Folders folders(destinationPath);
    // One buffer for every entry, large enough for most of them in one write.
    std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    std::size_t index = 0;
    status = unzGoToFirstFile(archive.get());
    while (status == UNZ_OK && index < entries.size()) {
        auto& entry = entries[index++];
        auto relative = std::filesystem::path(entry.name).lexically_normal();
        bool ok;
        if (entry.isDirectory) {
            ok = folders.open(relative.string()) >= 0;
        } else {
            int folder = folders.open(relative.parent_path().string());
            ok = folder >= 0 && writeCurrentEntry(archive.get(), folder, relative.filename().string(), buffer.get());
        }
        if (!ok)
            return false;
        status = unzGoToNextFile(archive.get());
    }
    return status == UNZ_END_OF_LIST_OF_FILE && index == entries.size();
}
