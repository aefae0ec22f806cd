#include "platform/foundation/Digest.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>

namespace fnd {

struct Digest::Context {
    EVP_MD_CTX* ctx { EVP_MD_CTX_new() };
    ~Context() { EVP_MD_CTX_free(ctx); }
};

namespace {

const EVP_MD* algorithmOf(Digest::Algorithm a)
{
    switch (a) {
    case Digest::Algorithm::MD5:
        return EVP_md5();
    case Digest::Algorithm::SHA1:
        return EVP_sha1();
    case Digest::Algorithm::SHA256:
        break;
    }
    return EVP_sha256();
}

void start(EVP_MD_CTX* ctx, Digest::Algorithm a)
{
    // Failing here means the crypto library itself is unusable; carrying on would hand out
    // digests of nothing as if they were right.
    if (!ctx || EVP_DigestInit_ex(ctx, algorithmOf(a), nullptr) != 1)
        std::abort();
}

}

Digest::Digest(Algorithm algorithm)
    : m_algorithm(algorithm)
    , m_context(std::make_unique<Context>())
{
    start(m_context->ctx, m_algorithm);
}

Digest::~Digest() = default;

void Digest::update(const void* data, std::size_t size)
{
    if (size > 0)
        EVP_DigestUpdate(m_context->ctx, data, size);
}

std::string Digest::finalHex()
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context->ctx, md, &length);
    start(m_context->ctx, m_algorithm);
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out += digits[md[i] >> 4];
        out += digits[md[i] & 0x0F];
    }
    return out;
}

std::string Digest::hex(Algorithm algorithm, const void* data, std::size_t size)
{
    Digest d(algorithm);
    d.update(data, size);
    return d.finalHex();
}

std::string Digest::md5(std::string_view text)
{
    return hex(Algorithm::MD5, text.data(), text.size());
}

std::string Digest::md5(const Bytes& data)
{
    return hex(Algorithm::MD5, data.data(), data.size());
}

std::string Digest::sha256(std::string_view text)
{
    return hex(Algorithm::SHA256, text.data(), text.size());
}

std::string Digest::sha256(const Bytes& data)
{
    return hex(Algorithm::SHA256, data.data(), data.size());
}

std::optional<std::string> Digest::ofFile(Algorithm algorithm, const std::filesystem::path& path)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return std::nullopt;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    Digest d(algorithm);
    unsigned char buffer[64 * 1024];
    bool failed = false;
    for (;;) {
        std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        d.update(buffer, n);
        if (n < sizeof buffer) {
            failed = std::ferror(file) != 0;
            break;
        }
    }
    std::fclose(file);
    if (failed)
        return std::nullopt;
    return d.finalHex();
}

}
