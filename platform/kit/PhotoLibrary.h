#pragma once

#include "platform/kit/CaptureDevice.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace gfx {
class Image;
}

namespace kit {

// The photo library as the application sees it: its permission and its photos. The desktop keeps
// no such permission: authorised unless a test says otherwise. The photos are the PNG, JPEG and
// WebP files of the user's Pictures folder (XDG_PICTURES_DIR of the user-dirs file, else
// ~/Pictures; a test may name another). Thread-safe.
class PhotoLibrary {
public:
    static PhotoLibrary& shared();

    AuthorizationStatus authorizationStatus() const;
    void setAuthorizationStatus(AuthorizationStatus);
    // Files larger than this, or images of more pixels, are refused before any decoding.
    static constexpr std::uintmax_t MaxFileBytes = 30u * 1024 * 1024;
    static constexpr std::int64_t MaxPixels = 50'000'000;

    struct Photo {
        std::filesystem::path path;
        std::filesystem::file_time_type modified;
        std::uintmax_t bytes { 0 };
    };

    // The folder named by a test, else XDG_PICTURES_DIR from $XDG_CONFIG_HOME/user-dirs.dirs
    // (~/.config without it), else ~/Pictures.
    std::filesystem::path picturesFolder() const;
    void setPicturesFolder(std::optional<std::filesystem::path>);

    // The photos of the folder, newest first: regular files directly in it whose names end in
    // .png, .jpg, .jpeg or .webp (any case). A link is followed only when it resolves inside the
    // folder. Nothing when the folder cannot be read.
    std::vector<Photo> photos() const;
    static std::vector<Photo> photosInFolder(const std::filesystem::path& folder);

    // Whether the photo is too large to be decoded: over MaxFileBytes, or a header that
    // promises more than MaxPixels (or no header we read).
    static bool isRefused(const Photo&);
    // The picture at its own size, decoded with our own decoders after the size checks; null when
    // refused, unreadable or damaged.
    static std::shared_ptr<gfx::Image> loadOriginal(const Photo&);
    // The picture scaled down to fit maxSide pixels, after the same checks.
    static std::shared_ptr<gfx::Image> loadThumbnail(const Photo&, int maxSide);

    void resetForTesting()
    {
        setAuthorizationStatus(AuthorizationStatus::Authorized);
        setPicturesFolder(std::nullopt);
    }

    PhotoLibrary(const PhotoLibrary&) = delete;
    PhotoLibrary& operator=(const PhotoLibrary&) = delete;

private:
    PhotoLibrary() = default;
    mutable std::mutex m_mutex;
    AuthorizationStatus m_status { AuthorizationStatus::Authorized };
    std::optional<std::filesystem::path> m_folder;
};

}
