#include "platform/kit/detail/ReportLog.h"

#include "platform/foundation/DataDirectory.h"

#include <array>
#include <cctype>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit::detail {

bool looksLikeSecretKey(std::string_view key)
{
    std::string lower;
    for (char c : key) {
        if (c == '_' || c == '-' || c == ' ')
            continue;
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    static constexpr std::array<std::string_view, 8> secrets { "password", "passwd", "pwd", "loginpass", "cookie", "token",
        "authorization", "body" };
    for (auto secret : secrets) {
        if (lower.find(secret) != std::string::npos)
            return true;
    }
    return false;
}

fnd::Value withoutSecrets(const fnd::Value& value)
{
    if (value.isDictionary()) {
        fnd::Value clean = fnd::Value::dictionary();
        for (const auto& [key, member] : value.members()) {
            if (!looksLikeSecretKey(key))
                clean.set(key, withoutSecrets(member));
        }
        return clean;
    }
    if (value.isArray()) {
        fnd::Value clean = fnd::Value::array();
        for (const auto& item : value.items())
            clean.append(withoutSecrets(item));
        return clean;
    }
    return value;
}

std::string reportPath(const std::string& fileName)
{
    return fnd::DataDirectory::subdirectory("Reports") + "/" + fileName;
}

bool appendReportLine(const std::string& fileName, const fnd::Value& record)
{
    auto path = reportPath(fileName);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    std::string line = record.dump() + "\n";
    const char* data = line.data();
    std::size_t left = line.size();
    bool ok = true;
    while (left > 0) {
        auto written = ::write(fd, data, left);
        if (written <= 0) {
            ok = false;
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
    return ok;
}

}
