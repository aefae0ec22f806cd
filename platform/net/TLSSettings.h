#pragma once

#include <optional>
#include <string>

namespace net {

// Server certificates are always verified against the system's authorities and, when a file of
// authorities (PEM) is set here, against those too: the file adds to the system's trust, it does
// not replace it. There is no way to turn verification off.
class TLSSettings {
public:
    static std::optional<std::string> certificateAuthorityFile();
    // Applies to tasks started afterwards; an absent path leaves the system's authorities alone.
    static void setCertificateAuthorityFile(std::optional<std::string> path);
};

}
