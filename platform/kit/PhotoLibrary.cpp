/*
 * Holds the photo library's permission and folder setting under a mutex, and lists and loads the
 * photos of a folder. picturesFolder resolves the folder from the test setting, the user-dirs file
 * or the home folder; photosInFolder lists resolved image files inside it, newest first.
 * isRefused, loadOriginal and loadThumbnail check a photo against MaxFileBytes and MaxPixels,
 * reading the image header through probeImage, before anything is decoded.
 */
#include "platform/kit/PhotoLibrary.h"

namespace kit {

PhotoLibrary& PhotoLibrary::shared()
{
    // Built on the first call and kept for the rest of the process.
    static PhotoLibrary library;
    return library;
}

AuthorizationStatus PhotoLibrary::authorizationStatus() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

void PhotoLibrary::setAuthorizationStatus(AuthorizationStatus status)
{
    std::lock_guard lock(m_mutex);
    m_status = status;
}

}

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageProbe.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kit {

namespace {

std::filesystem::path homeFolder()
{
    const char* home = std::getenv("HOME");
    // An unset or empty HOME gives the root folder.
    return home && *home ? std::filesystem::path(home) : std::filesystem::path("/");
}

// XDG_PICTURES_DIR="$HOME/Pictures" or an absolute path, as xdg-user-dirs writes it.
std::optional<std::filesystem::path> userDirsPictures()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path file = (config && *config ? std::filesystem::path(config) : homeFolder() / ".config") / "user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        auto start = line.find_first_not_of(" \t");
        // Lines that do not start with the key after leading spaces or tabs are skipped; 17 is the
        // key's length including the equals sign.
        if (start == std::string::npos || line.compare(start, 17, "XDG_PICTURES_DIR=") != 0)
            continue;
        std::string value = line.substr(start + 17);
        if (value.size() < 2 || value.front() != '"')
            continue;
        auto close = value.find('"', 1);
        if (close == std::string::npos)
            continue;
        // Keeps what lies between the first pair of double quotes; an unquoted or unclosed value
        // skips the line.
        value = value.substr(1, close - 1);
        if (value.rfind("$HOME", 0) == 0) {
            std::string rest = value.substr(5);
            if (!rest.empty() && rest.front() == '/')
                rest.erase(0, 1);
            // E.g. "$HOME/Pictures" gives the home folder joined with Pictures; "$HOME" alone
            // gives the home folder.
            return rest.empty() ? homeFolder() : homeFolder() / rest;
        }
        // Relative values are ignored and the search goes on; the first usable line wins, else
        // nothing.
        if (!value.empty() && value.front() == '/')
            return std::filesystem::path(value);
    }
    return std::nullopt;
}

bool hasPhotoExtension(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    // Lower-cased first, so "IMG.JPG" matches ".jpg".
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".webp";
}

bool isInside(const std::filesystem::path& child, const std::filesystem::path& folder)
{
    // Compares path components, so /a/bc is not inside /a/b; the folder itself is not inside,
    // because the child needs at least one more component.
    auto c = child.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++c) {
        if (c == child.end() || *c != *f)
            return false;
    }
    return c != child.end();
}

// The file's bytes once it has passed the size checks; nothing otherwise.
std::optional<std::vector<std::uint8_t>> checkedBytes(const PhotoLibrary::Photo& photo)
{
    std::error_code error;
    auto size = std::filesystem::file_size(photo.path, error);
    // Empty files are refused too.
    if (error || size > PhotoLibrary::MaxFileBytes || size == 0)
        return std::nullopt;
    std::ifstream in(photo.path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(size);
    // A short read refuses the file.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
        return std::nullopt;
    auto info = gfx::probeImage(bytes.data(), bytes.size());
    // The pixel count is checked before any decoding.
    if (!info || info->pixels() > PhotoLibrary::MaxPixels)
        return std::nullopt;
    return bytes;
}

}

std::filesystem::path PhotoLibrary::picturesFolder() const
{
    {
        // The lock covers only the test setting; the user-dirs file is read without it.
        std::lock_guard lock(m_mutex);
        if (m_folder)
            return *m_folder;
    }
    if (auto folder = userDirsPictures())
        return *folder;
    return homeFolder() / "Pictures";
}

void PhotoLibrary::setPicturesFolder(std::optional<std::filesystem::path> folder)
{
    std::lock_guard lock(m_mutex);
    m_folder = std::move(folder);
}

std::vector<PhotoLibrary::Photo> PhotoLibrary::photos() const { return photosInFolder(picturesFolder()); }

std::vector<PhotoLibrary::Photo> PhotoLibrary::photosInFolder(const std::filesystem::path& folder)
{
    std::vector<Photo> found;
    std::error_code error;
    // The folder is resolved first so resolved entries can be compared against it.
    auto root = std::filesystem::canonical(folder, error);
    if (error)
        return found;
    std::filesystem::directory_iterator it(root, error);
    if (error)
        return found;
    for (const auto& entry : it) {
        if (!hasPhotoExtension(entry.path()))
            continue;
        std::error_code e;
        // Links are followed only when they end inside the folder.
        auto target = std::filesystem::canonical(entry.path(), e);
        // Each entry is resolved, must lie inside the resolved folder and be a regular file.
        if (e || !isInside(target, root) || !std::filesystem::is_regular_file(target, e) || e)
            continue;
        Photo photo { target, std::filesystem::last_write_time(target, e), std::filesystem::file_size(target, e) };
        if (e)
            continue;
        // Size and time come from the resolved file, but the listed path is kept.
        photo.path = entry.path();
        found.push_back(std::move(photo));
    }
    // Newest first; equal times are ordered by file name.
    std::sort(found.begin(), found.end(), [](const Photo& a, const Photo& b) {
        if (a.modified != b.modified)
            return a.modified > b.modified;
        return a.path.filename() < b.path.filename();
    });
    return found;
}

bool PhotoLibrary::isRefused(const Photo& photo)
{
    // Uses the size recorded when listing, not the file's current size.
    if (photo.bytes > MaxFileBytes)
        return true;
    // Only the header is needed for the pixel count.
    std::ifstream in(photo.path, std::ios::binary);
    std::vector<std::uint8_t> head(64 * 1024);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    // Trimmed to what was read, so a file shorter than 64 KiB probes only its own bytes.
    head.resize(std::size_t(in.gcount()));
    auto info = gfx::probeImage(head.data(), head.size());
    if (!info) {
        // A JPEG may carry large metadata before its frame header: read it whole (it is small enough).
        auto bytes = checkedBytes(photo);
        // When the head alone gives no header, the whole file is checked, and the photo is refused
        // if that fails.
        return !bytes;
    }
    return info->pixels() > MaxPixels;
}

std::shared_ptr<gfx::Image> PhotoLibrary::loadOriginal(const Photo& photo)
{
    auto bytes = checkedBytes(photo);
    // Decoding happens only after the size and pixel checks pass.
    return bytes ? gfx::Image::decode(*bytes) : nullptr;
}

std::shared_ptr<gfx::Image> PhotoLibrary::loadThumbnail(const Photo& photo, int maxSide)
{
    auto bytes = checkedBytes(photo);
    return bytes ? gfx::decodeFitting(bytes->data(), bytes->size(), maxSide) : nullptr;
}

}
