/*
 * Produces version-4 UUIDs from sixteen random bytes and prints them as upper-case hex in
 * 8-4-4-4-12 groups.
 */
#include "platform/foundation/Uuid.h"

#include <openssl/rand.h>

#include <random>

namespace fnd {

Uuid Uuid::random()
{
    Bytes bytes {};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        // The generator could not be seeded; the kernel's source is the next best.
        std::random_device device;
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(device());
    }
    // Sets the high nibble of byte 6 to 4 (the version) and the top two bits of byte 8 to binary
    // 10 (the variant).
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return Uuid(bytes);
}

std::string Uuid::UUIDString() const
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < m_bytes.size(); ++i) {
        // A dash goes before bytes 4, 6, 8 and 10, giving 32 digits plus 4 dashes, the 36
        // reserved.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += digits[m_bytes[i] >> 4];
        out += digits[m_bytes[i] & 0x0F];
    }
    return out;
}

}
