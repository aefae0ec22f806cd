#pragma once

#include <optional>
#include <string>

namespace net {

// Server certificates are always verified, against the system's authorities unless a file of
// trusted authorities (PEM) is set here. There is no way to turn verification off.
class TLSSettings {
public:
    static std::optional<std::string> certificateAuthorityFile();
    // Applies to tasks started afterwards; an absent path goes back to the system's authorities.
    static void setCertificateAuthorityFile(std::optional<std::string> path);
};

}
