/*
 * Holds one process-wide optional certificate-authority file path behind a mutex; each reader gets
 * the path as it stood at the time of the call.
 */
#include "platform/net/TLSSettings.h"

#include <mutex>

namespace net {

namespace {

std::mutex s_mutex;
std::optional<std::string> s_caFile;

}

std::optional<std::string> TLSSettings::certificateAuthorityFile()
{
    std::lock_guard lock(s_mutex);
    return s_caFile;
}

void TLSSettings::setCertificateAuthorityFile(std::optional<std::string> path)
{
    std::lock_guard lock(s_mutex);
    s_caFile = std::move(path);
}

}
