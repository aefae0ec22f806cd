#pragma once

#include <memory>
#include <string>

// A certificate authority and a server certificate it signed for "127.0.0.1" and "localhost",
// made fresh with OpenSSL (P-256 keys, valid for a day) and written as PEM files to a temporary
// folder that the destructor removes. Nothing in it is trusted anywhere until a test says so.
class ThrowawayCertificate {
public:
    static std::shared_ptr<ThrowawayCertificate> create();
    ~ThrowawayCertificate();

    // The authority's certificate: the file a client trusts.
    const std::string& authorityFile() const { return m_authorityFile; }
    // The server's certificate and private key: the files the loopback server presents.
    const std::string& certificateFile() const { return m_certificateFile; }
    const std::string& privateKeyFile() const { return m_privateKeyFile; }

    ThrowawayCertificate(const ThrowawayCertificate&) = delete;
    ThrowawayCertificate& operator=(const ThrowawayCertificate&) = delete;

private:
    ThrowawayCertificate() = default;

    std::string m_folder;
    std::string m_authorityFile;
    std::string m_certificateFile;
    std::string m_privateKeyFile;
};
