#include "platform/net/DefaultHeaders.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace net {

namespace {

// These values are shared by every caller and guarded by s_mutex. Each setter replaces them for
// all later headers.
std::mutex s_mutex;
std::string s_name = "Cratemill";
std::string s_version = "1.0";
double s_scale = 2.0;

std::string printableASCII(std::string_view text)
{
    std::string out;
    // This drops every byte outside 0x20 to 0x7e, which includes each byte of a multi-byte UTF-8
    // character, so header values stay plain ASCII.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f)
            out += static_cast<char>(c);
    }
    return out;
}

std::string languageTag(std::string_view locale)
{
    // "de_DE@euro" becomes "de_DE" and then "de-DE". "C" and "POSIX" give no tag, so no tag is
    // added for them.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return {};
    std::string tag(locale);
    std::replace(tag.begin(), tag.end(), '_', '-');
    return printableASCII(tag);
}

}

void DefaultHeaders::setApplication(std::string name, std::string version)
{
    std::lock_guard lock(s_mutex);
    s_name = std::move(name);
    s_version = std::move(version);
}

void DefaultHeaders::setScreenScale(double scale)
{
    std::lock_guard lock(s_mutex);
    s_scale = scale;
}

std::string DefaultHeaders::userAgent()
{
    struct utsname system {};
    // uname runs before the lock is taken, so the system call does not hold up other callers.
    uname(&system);
    std::lock_guard lock(s_mutex);
    char scale[32];
    // A scale of 2.0 is printed as "2.00".
    std::snprintf(scale, sizeof scale, "%0.2f", s_scale);
    return printableASCII(s_name) + "/" + printableASCII(s_version) + " (" + printableASCII(system.machine)
        + "; Linux " + printableASCII(system.release) + "; Scale/" + scale + ")";
}

std::vector<std::string> DefaultHeaders::preferredLanguages()
{
    std::vector<std::string> languages;
    auto add = [&](std::string_view locale) {
        auto tag = languageTag(locale);
        // Tags are added only once, in order. For example, LANGUAGE="fr:fr_FR::fr" gives fr and
        // fr-FR, because the empty entry and the repeat are both skipped.
        if (!tag.empty() && std::find(languages.begin(), languages.end(), tag) == languages.end())
            languages.push_back(tag);
    };
    if (const char* list = std::getenv("LANGUAGE"); list && *list) {
        std::string_view rest(list);
        while (!rest.empty()) {
            auto colon = rest.find(':');
            add(rest.substr(0, colon));
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    if (languages.empty()) {
        // Only the first of these variables that is set is used. If LC_ALL is "C", the search
        // still stops there, and the result falls back to "en".
        for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
            const char* value = std::getenv(name);
            if (value && *value) {
                add(value);
                break;
            }
        }
    }
    if (languages.empty())
        languages.push_back("en");
    return languages;
}

std::string DefaultHeaders::acceptLanguage()
{
    std::string header;
    auto languages = preferredLanguages();
    for (std::size_t i = 0; i < languages.size() && i < 6; ++i) {
        char quality[16];
        // With %0.1g, 1.0 prints as "1", and 1.0 - 2 * 0.1 prints as "0.8". The cap of six entries
        // keeps the lowest quality at 0.5.
        std::snprintf(quality, sizeof quality, "%0.1g", 1.0 - static_cast<double>(i) * 0.1);
        if (!header.empty())
            header += ", ";
        header += languages[i] + ";q=" + quality;
    }
    return header;
}

}
