#pragma once

#include <string>
#include <vector>

namespace net {

// The header fields that every session sends unless it replaces them: "Accept-Language" from
// the user's preferred languages and "User-Agent" naming the application and this machine.
class DefaultHeaders {
public:
    // The application named in the User-Agent (non-ASCII characters are left out).
    static void setApplication(std::string name, std::string version);
    static void setScreenScale(double scale);

    // "Cratemill/1.0 (x86_64; Linux 6.1.0-18-amd64; Scale/2.00)".
    static std::string userAgent();
    // "zh-CN;q=1, en-US;q=0.9, en;q=0.8": at most six languages, quality falling by 0.1.
    static std::string acceptLanguage();
    // From LANGUAGE, else LC_ALL, LC_MESSAGES or LANG ("zh_CN.UTF-8" -> "zh-CN"); "en" when unset.
    static std::vector<std::string> preferredLanguages();
};

}
