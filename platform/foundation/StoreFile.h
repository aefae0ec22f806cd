#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// The on-disk form shared by user defaults and the keychain: one JSON document that keeps every
// kind of Value apart (dates as {"$date": seconds}, data as {"$data": base64}, dictionaries with
// a key that starts with "$" as {"$dict": {...}}, non-finite doubles as {"$double": "nan"}),
// written atomically and owner-only.
class StoreFile {
public:
    // Values that cannot be stored (object references, errors, text or keys that are not valid
    // UTF-8) give nullopt.
    static std::optional<std::string> encode(const Value&);
    // Nullopt when the text is not a document this encoder could have written.
    static std::optional<Value> decode(std::string_view text);

    // Writes to a temporary file in the same folder, flushes it to disk and renames it over the
    // path, so that a reader sees the old or the new contents and never a mix. The file gets the
    // given mode. False (with errno set) on failure, leaving the old file as it was.
    static bool writeAtomically(const std::string& path, std::string_view contents, unsigned mode = 0600);

    // Read: the whole file is in contents. Failed: it could not be opened or read to its end (out
    // of descriptors, an I/O error, a link or something other than a plain file in its place);
    // such a file is not damaged and must be left where it is.
    enum class ReadResult { Missing, Read, Failed };
    static ReadResult read(const std::string& path, std::string& contents);

    // Renames a damaged file to "<path>.corrupt-YYYYMMDD-HHMMSS" (plus a number when that name is
    // taken) so that a fresh store can start while the old bytes are kept. The name it got, or
    // empty when the rename failed.
    static std::string setAside(const std::string& path);

    static std::string base64Encode(const Bytes&);
    static std::optional<Bytes> base64Decode(std::string_view);
};

}
