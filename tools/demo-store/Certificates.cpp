#include "Certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace demo {

namespace {

constexpr long ValidDays = 825;
// A certificate with less than this left is made again.
constexpr long RenewDays = 7;

struct KeyDeleter {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertDeleter {
    void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Cert = std::unique_ptr<X509, CertDeleter>;

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("certificates: ") + what);
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

Cert makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey)
{
    Cert cert(X509_new());
    check(cert != nullptr, "certificate");
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    check(RAND_bytes(serial, sizeof serial) == 1, "serial");
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
    BN_free(number);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), ValidDays * 86400);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Cratemill demo store"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    if (!issuer) {
        // The authority may sign server certificates only, and only for these two names.
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(cert.get(), signer, NID_name_constraints, "critical,permitted;DNS:localhost,permitted;IP:127.0.0.1/255.255.255.255");
    } else {
        addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    }
    check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signing");
    return cert;
}

// Writes through a new owner-only file that replaces the old one at once.
template<class Write>
void writeFile(const std::string& path, Write write)
{
    std::string temporary = path + ".new";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    check(fd >= 0, "file");
    std::FILE* file = ::fdopen(fd, "wb");
    check(file != nullptr, "file");
    bool ok = write(file);
    ok = std::fclose(file) == 0 && ok;
    check(ok, "PEM writing");
    check(std::rename(temporary.c_str(), path.c_str()) == 0, "rename");
}

// Whether the certificate file can be read and stays valid for a while yet.
bool stillValid(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    X509* cert = PEM_read_X509(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    if (!cert)
        return false;
    std::time_t soon = std::time(nullptr) + RenewDays * 86400;
    bool valid = X509_cmp_time(X509_get0_notAfter(cert), &soon) > 0;
    X509_free(cert);
    return valid;
}

}

Certificates Certificates::ensureIn(const std::string& folder)
{
    Certificates files { folder + "/authority.pem", folder + "/server.pem", folder + "/server-key.pem" };
    namespace fs = std::filesystem;
    if (fs::exists(files.authorityFile) && fs::exists(files.privateKeyFile) && stillValid(files.certificateFile)
        && stillValid(files.authorityFile))
        return files;

    Key authorityKey(EVP_EC_gen("P-256"));
    check(authorityKey != nullptr, "authority key");
    Cert authority = makeCertificate(authorityKey.get(), "Cratemill demo store authority", nullptr, nullptr);
    Key serverKey(EVP_EC_gen("P-256"));
    check(serverKey != nullptr, "server key");
    Cert server = makeCertificate(serverKey.get(), "127.0.0.1", authority.get(), authorityKey.get());

    writeFile(files.privateKeyFile, [&](std::FILE* f) {
        return PEM_write_PrivateKey(f, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
    writeFile(files.certificateFile, [&](std::FILE* f) { return PEM_write_X509(f, server.get()) == 1; });
    writeFile(files.authorityFile, [&](std::FILE* f) { return PEM_write_X509(f, authority.get()) == 1; });
    return files;
}

}
