#pragma once

#include "platform/foundation/Value.h"

#include <string>
#include <string_view>

// Digests and identifiers.
class QVEncryptManager {
public:
    // A new random UUID: 36 characters, upper-case hex in groups of 8, 4, 4, 4 and 12.
    static std::string uuid();
    // SHA-256 of the text's UTF-8 bytes, 64 lower-case hex digits.
    static std::string sha256(std::string_view text);
    // MD5 of the bytes, 32 lower-case hex digits.
    static std::string dataMd5HexString(const fnd::Bytes& data);
};
