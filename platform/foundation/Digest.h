#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// Message digests as lower-case hex text. Either all at once through the static helpers, or
// fed piece by piece (downloads, files) through an instance.
class Digest {
public:
    enum class Algorithm { MD5, SHA1, SHA256 };

    explicit Digest(Algorithm);
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    void update(const void* data, std::size_t size);
    void update(std::string_view text) { update(text.data(), text.size()); }
    // The digest of everything fed so far; the instance starts over afterwards.
    std::string finalHex();

    static std::string hex(Algorithm, const void* data, std::size_t size);
    static std::string md5(std::string_view text);
    static std::string md5(const Bytes& data);
    static std::string sha256(std::string_view text);
    static std::string sha256(const Bytes& data);
    // The digest of a file's content, read in pieces; absent when the file cannot be read.
    static std::optional<std::string> ofFile(Algorithm, const std::filesystem::path&);
    static std::optional<std::string> md5OfFile(const std::filesystem::path& p) { return ofFile(Algorithm::MD5, p); }
    static std::optional<std::string> sha256OfFile(const std::filesystem::path& p)
    {
        return ofFile(Algorithm::SHA256, p);
    }

private:
    struct Context;

    Algorithm m_algorithm;
    std::unique_ptr<Context> m_context;
};

}
