#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

inline constexpr const char* NSCocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr const char* NSFilePathErrorKey = "NSFilePath";

// Codes of NSCocoaErrorDomain file errors.
enum : std::int64_t {
    NSFileNoSuchFileError = 4,
    NSFileReadUnknownError = 256,
    NSFileReadNoPermissionError = 257,
    NSFileReadNoSuchFileError = 260,
    NSFileWriteUnknownError = 512,
    NSFileWriteNoPermissionError = 513,
    NSFileWriteFileExistsError = 516,
    NSFileWriteOutOfSpaceError = 640,
};

// Keys of attributesOfItemAtPath().
inline constexpr const char* NSFileType = "NSFileType"; // "NSFileTypeRegular", "NSFileTypeDirectory", "NSFileTypeSymbolicLink", "NSFileTypeUnknown"
inline constexpr const char* NSFileSize = "NSFileSize";
inline constexpr const char* NSFileModificationDate = "NSFileModificationDate";
inline constexpr const char* NSFilePosixPermissions = "NSFilePosixPermissions";

// File-system operations. Failures return false / nullopt and, when an error pointer is given,
// describe themselves there as an NSCocoaErrorDomain error whose user info holds the path
// (NSFilePath); nothing throws. Stateless and usable from any thread.
class FileManager {
public:
    static FileManager& defaultManager();

    bool fileExistsAtPath(std::string_view path, bool* isDirectory = nullptr) const;
    // Without intermediates, a missing parent fails (4) and an existing folder fails (516); with
    // them, an existing folder is a success. Anything else at the path fails (516).
    bool createDirectoryAtPath(std::string_view path, bool withIntermediateDirectories, Error* error = nullptr) const;
    // Removes a file, a link or a folder with its contents; a missing path fails (4).
    bool removeItemAtPath(std::string_view path, Error* error = nullptr) const;
    // Both fail when the source is missing (4) or the destination exists (516). Copies folders
    // with their contents, and links as links.
    bool moveItemAtPath(std::string_view source, std::string_view destination, Error* error = nullptr) const;
    bool copyItemAtPath(std::string_view source, std::string_view destination, Error* error = nullptr) const;
    // The names of the folder's entries, in no particular order. A missing folder fails (260).
    std::optional<std::vector<std::string>> contentsOfDirectoryAtPath(std::string_view path, Error* error = nullptr) const;
    // The bytes of a file; nullopt when it cannot be read.
    std::optional<Bytes> contentsAtPath(std::string_view path) const;
    // Writes the file atomically (owner-only, 0600), replacing what was there.
    bool createFileAtPath(std::string_view path, const Bytes& contents, Error* error = nullptr) const;
    // Type, size, modification date and permissions (see the keys above); absent on failure.
    Value attributesOfItemAtPath(std::string_view path, Error* error = nullptr) const;

    // The user's folders under the data folder, created when missing: Library, Library/Caches,
    // Documents.
    std::string libraryDirectory() const;
    std::string cachesDirectory() const;
    std::string documentsDirectory() const;
    // A private (0700) scratch folder of this user: $CRATEMILL_HOME/tmp when a data
    // folder is given that way (tests), else $TMPDIR (or /tmp) /cratemill-<uid>. A folder of that
    // name that is not this user's own real folder is not used; a fresh one is made instead.
    std::string temporaryDirectory() const;
};

}
