#pragma once

#include <string>

namespace demo {

// The demo store's own certificate authority and the server certificate it signed for
// "127.0.0.1" and "localhost", kept as PEM files (owner-only) in the store's folder. They are
// made on the first start and again once the server certificate is near its end. The
// authority's private key is never written down: it signs the one server certificate and is
// gone, so nothing else can ever be issued under the authority that a client was told to trust.
struct Certificates {
    std::string authorityFile;   // what a client adds to its trusted authorities
    std::string certificateFile; // the server's certificate
    std::string privateKeyFile;  // the server's key

    // The files in folder, made when missing or about to expire.
    static Certificates ensureIn(const std::string& folder);
};

}
