#include "scriptbundle/RNZipArchive.h"

#include "scriptbundle/detail/PrivateFolders.h"

#include <minizip/unzip.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned long kMadeByUnix = 3;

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

// The folders of an entry's relative folder inside the destination, each one 0700, never through a link.
bool makeFolders(const std::filesystem::path& destination, const std::filesystem::path& relativeFolder)
{
    return scriptbundle::detail::makePrivateFolders(destination.string(), relativeFolder.string());
}

bool writeCurrentEntry(unzFile archive, const std::filesystem::path& destination, const std::filesystem::path& relative)
{
    if (!makeFolders(destination, relative.parent_path()))
        return false;
    if (unzOpenCurrentFile(archive) != UNZ_OK)
        return false;
    auto target = destination / relative;
    // O_NOFOLLOW: a link standing at the target is never written through.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        unzCloseCurrentFile(archive);
        return false;
    }
    // A file replaced in place keeps its mode: narrow it like a new one.
    ::fchmod(fd, 0600);
    std::vector<char> buffer(64 * 1024);
    bool ok = true;
    for (;;) {
        int got = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (got == 0)
            break;
        if (got < 0) {
            ok = false;
            break;
        }
        const char* at = buffer.data();
        std::size_t left = static_cast<std::size_t>(got);
        while (left > 0) {
            ssize_t written = ::write(fd, at, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                ok = false;
                break;
            }
            at += written;
            left -= static_cast<std::size_t>(written);
        }
        if (!ok)
            break;
    }
    if (::close(fd) != 0)
        ok = false;
    // Closing checks the entry's CRC.
    if (unzCloseCurrentFile(archive) != UNZ_OK)
        ok = false;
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

    std::filesystem::path destination(destinationPath);
    std::size_t index = 0;
    status = unzGoToFirstFile(archive.get());
    while (status == UNZ_OK && index < entries.size()) {
        auto& entry = entries[index++];
        auto relative = std::filesystem::path(entry.name).lexically_normal();
        bool ok = entry.isDirectory ? makeFolders(destination, relative) : writeCurrentEntry(archive.get(), destination, relative);
        if (!ok)
            return false;
        status = unzGoToNextFile(archive.get());
    }
    return status == UNZ_END_OF_LIST_OF_FILE && index == entries.size();
}
