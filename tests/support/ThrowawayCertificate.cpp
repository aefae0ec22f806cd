#include "tests/support/ThrowawayCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <stdlib.h>

namespace {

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
        throw std::runtime_error(std::string("throwaway certificate: ") + what);
}

Key makeKey()
{
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    return key;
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

Cert makeCertificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer, EVP_PKEY* issuerKey, bool authority)
{
    Cert cert(X509_new());
    check(cert != nullptr, "certificate");
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Cratemill tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    if (authority) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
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

template<class Write>
void writeFile(const std::string& path, Write write)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    check(file != nullptr, "file");
    bool ok = write(file);
    std::fclose(file);
    check(ok, "PEM writing");
}

}

std::shared_ptr<ThrowawayCertificate> ThrowawayCertificate::create()
{
    std::shared_ptr<ThrowawayCertificate> made(new ThrowawayCertificate);
    std::string pattern = (std::filesystem::temp_directory_path() / "cratemill-tls-XXXXXX").string();
    check(mkdtemp(pattern.data()) != nullptr, "folder");
    made->m_folder = pattern;
    made->m_authorityFile = pattern + "/authority.pem";
    made->m_certificateFile = pattern + "/server.pem";
    made->m_privateKeyFile = pattern + "/server-key.pem";

    static long serial = 1;
    Key authorityKey = makeKey();
    Cert authority = makeCertificate(authorityKey.get(), "Cratemill throwaway authority", serial++, nullptr, nullptr, true);
    Key serverKey = makeKey();
    Cert server = makeCertificate(serverKey.get(), "127.0.0.1", serial++, authority.get(), authorityKey.get(), false);

    writeFile(made->m_authorityFile, [&](std::FILE* f) { return PEM_write_X509(f, authority.get()) == 1; });
    writeFile(made->m_certificateFile, [&](std::FILE* f) { return PEM_write_X509(f, server.get()) == 1; });
    writeFile(made->m_privateKeyFile, [&](std::FILE* f) {
        return PEM_write_PrivateKey(f, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
    return made;
}

ThrowawayCertificate::~ThrowawayCertificate()
{
    std::error_code ec;
    if (!m_folder.empty())
        std::filesystem::remove_all(m_folder, ec);
}
