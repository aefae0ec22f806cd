#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace fnd {

// A random (version 4) UUID, written in upper-case hex in 8-4-4-4-12
// groups ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
class Uuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    // Sixteen bytes from the system's cryptographic random source, with the version and
    // variant bits set.
    static Uuid random();

    const Bytes& bytes() const { return m_bytes; }
    std::string UUIDString() const;

    bool operator==(const Uuid&) const = default;

private:
    explicit Uuid(const Bytes& bytes)
        : m_bytes(bytes)
    {
    }

    Bytes m_bytes {};
};

}
