#include "platform/foundation/FileManager.h"

#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/StoreFile.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fnd {

namespace {

enum class Access { Read, Write };

std::int64_t codeFor(int err, Access access)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return access == Access::Read ? NSFileReadNoSuchFileError : NSFileNoSuchFileError;
    case EEXIST:
    case ENOTEMPTY:
        return NSFileWriteFileExistsError;
    case EACCES:
    case EPERM:
    case EROFS:
        return access == Access::Read ? NSFileReadNoPermissionError : NSFileWriteNoPermissionError;
    case ENOSPC:
    case EDQUOT:
        return NSFileWriteOutOfSpaceError;
    default:
        return access == Access::Read ? NSFileReadUnknownError : NSFileWriteUnknownError;
    }
}

// Fills *error (when asked for) and returns false, so that callers can `return fail(...)`.
bool fail(Error* error, std::int64_t code, std::string_view path, std::string description)
{
    if (error) {
        Value info;
        info.set(NSLocalizedDescriptionKey, std::move(description));
        info.set(NSFilePathErrorKey, std::string(path));
        *error = Error(NSCocoaErrorDomain, code, std::move(info));
    }
    return false;
}

bool failErrno(Error* error, int err, Access access, std::string_view path, const std::string& what)
{
    std::string name = fs::path(path).filename().string();
    return fail(error, codeFor(err, access), path,
        "\u201c" + name + "\u201d couldn\u2019t be " + what + ": " + std::generic_category().message(err) + ".");
}

bool exists(std::string_view path)
{
    struct stat st {};
    return ::lstat(std::string(path).c_str(), &st) == 0;
}

std::string envOrEmpty(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// True when the path is a real folder (not a link) of this user; narrows it to 0700.
bool ownPrivateFolder(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    if ((st.st_mode & 0777) != 0700 && ::chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

}

FileManager& FileManager::defaultManager()
{
    static FileManager manager;
    return manager;
}

bool FileManager::fileExistsAtPath(std::string_view path, bool* isDirectory) const
{
    struct stat st {};
    bool found = ::stat(std::string(path).c_str(), &st) == 0;
    if (isDirectory)
        *isDirectory = found && S_ISDIR(st.st_mode);
    return found;
}

bool FileManager::createDirectoryAtPath(std::string_view path, bool withIntermediateDirectories, Error* error) const
{
    std::error_code ec;
    bool isDirectory = false;
    if (fileExistsAtPath(path, &isDirectory)) {
        if (isDirectory && withIntermediateDirectories)
            return true;
        return failErrno(error, EEXIST, Access::Write, path, "created");
    }
    if (withIntermediateDirectories) {
        fs::create_directories(fs::path(path), ec);
        if (!ec)
            return true;
        return failErrno(error, ec.value(), Access::Write, path, "created");
    }
    if (::mkdir(std::string(path).c_str(), 0777) != 0)
        return failErrno(error, errno, Access::Write, path, "created");
    return true;
}

bool FileManager::removeItemAtPath(std::string_view path, Error* error) const
{
    if (!exists(path))
        return failErrno(error, ENOENT, Access::Write, path, "removed");
    std::error_code ec;
    fs::remove_all(fs::path(path), ec);
    if (ec)
        return failErrno(error, ec.value(), Access::Write, path, "removed");
    return true;
}

bool FileManager::moveItemAtPath(std::string_view source, std::string_view destination, Error* error) const
{
    if (!exists(source))
        return failErrno(error, ENOENT, Access::Write, source, "moved");
    if (exists(destination))
        return failErrno(error, EEXIST, Access::Write, destination, "moved");
    if (::rename(std::string(source).c_str(), std::string(destination).c_str()) == 0)
        return true;
    if (errno != EXDEV)
        return failErrno(error, errno, Access::Write, source, "moved");
    // Another file system: copy, then remove the original.
    if (!copyItemAtPath(source, destination, error))
        return false;
    return removeItemAtPath(source, error);
}

bool FileManager::copyItemAtPath(std::string_view source, std::string_view destination, Error* error) const
{
    if (!exists(source))
        return failErrno(error, ENOENT, Access::Write, source, "copied");
    if (exists(destination))
        return failErrno(error, EEXIST, Access::Write, destination, "copied");
    std::error_code ec;
    fs::copy(fs::path(source), fs::path(destination), fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove_all(fs::path(destination), ignored); // no half copy left behind
        return failErrno(error, ec.value(), Access::Write, source, "copied");
    }
    return true;
}

std::optional<std::vector<std::string>> FileManager::contentsOfDirectoryAtPath(std::string_view path, Error* error) const
{
    std::error_code ec;
    fs::directory_iterator it(fs::path(path), ec);
    if (ec) {
        failErrno(error, ec.value(), Access::Read, path, "opened");
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        names.push_back(it->path().filename().string());
    }
    if (ec) {
        failErrno(error, ec.value(), Access::Read, path, "read");
        return std::nullopt;
    }
    return names;
}

std::optional<Bytes> FileManager::contentsAtPath(std::string_view path) const
{
    bool isDirectory = false;
    if (!fileExistsAtPath(path, &isDirectory) || isDirectory)
        return std::nullopt;
    std::string text;
    if (StoreFile::read(std::string(path), text) != StoreFile::ReadResult::Read)
        return std::nullopt;
    return Bytes(text.begin(), text.end());
}

bool FileManager::createFileAtPath(std::string_view path, const Bytes& contents, Error* error) const
{
    std::string_view text(reinterpret_cast<const char*>(contents.data()), contents.size());
    if (!StoreFile::writeAtomically(std::string(path), text, 0600))
        return failErrno(error, errno, Access::Write, path, "saved");
    return true;
}

Value FileManager::attributesOfItemAtPath(std::string_view path, Error* error) const
{
    struct stat st {};
    if (::lstat(std::string(path).c_str(), &st) != 0) {
        failErrno(error, errno, Access::Read, path, "opened");
        return {};
    }
    const char* type = S_ISREG(st.st_mode) ? "NSFileTypeRegular"
        : S_ISDIR(st.st_mode)              ? "NSFileTypeDirectory"
        : S_ISLNK(st.st_mode)              ? "NSFileTypeSymbolicLink"
                                           : "NSFileTypeUnknown";
    Value a;
    a.set(NSFileType, type);
    a.set(NSFileSize, static_cast<std::int64_t>(st.st_size));
    a.set(NSFileModificationDate, Date(static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9));
    a.set(NSFilePosixPermissions, static_cast<std::int64_t>(st.st_mode & 07777));
    return a;
}

std::string FileManager::libraryDirectory() const
{
    return DataDirectory::subdirectory("Library");
}

std::string FileManager::cachesDirectory() const
{
    std::string p = libraryDirectory() + "/Caches";
    DataDirectory::makePrivateDirectory(p);
    return p;
}

std::string FileManager::documentsDirectory() const
{
    return DataDirectory::subdirectory("Documents");
}

std::string FileManager::temporaryDirectory() const
{
    if (!envOrEmpty("CRATEMILL_HOME").empty())
        return DataDirectory::subdirectory("tmp");

    std::string base = envOrEmpty("TMPDIR");
    if (base.empty() || base.front() != '/')
        base = "/tmp";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    std::string path = base + "/cratemill-" + std::to_string(geteuid());
    ::mkdir(path.c_str(), 0700);
    if (ownPrivateFolder(path))
        return path;

    // Someone else holds that name (or it is a link): use a fresh folder of our own, once per process.
    static std::mutex mutex;
    static std::string fallbackFor;
    static std::string fallback;
    std::lock_guard lock(mutex);
    if (fallbackFor != path || !ownPrivateFolder(fallback)) {
        std::string pattern = path + "-XXXXXX";
        char* made = ::mkdtemp(pattern.data());
        fallback = made ? std::string(made) : std::string();
        fallbackFor = path;
    }
    return fallback;
}

}
