/*
 * Recognises keys that name secrets, strips members with such keys from values at every depth, and
 * appends JSON records to report files. looksLikeSecretKey splits a key into lower-case words and
 * checks them three ways. withoutSecrets walks dictionaries, arrays and errors, and asks it about
 * each key. appendReportLine writes one dumped record per call.
 */
#include "platform/kit/detail/ReportLog.h"

#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/Error.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kit::detail {

namespace {

// These compare plain ASCII ranges, so the result never depends on the locale, as std::islower's
// could.
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The words of a key in lower case: "loginPass" gives login, pass; "X-Api-Key" and "APIKey"
// give (x,) api, key; "sms_code2" gives sms, code, 2.
std::vector<std::string> wordsOf(std::string_view key)
{
    std::vector<std::string> words;
    std::string word;
    // The word is cleared after the move because a moved-from string is left in a valid but
    // unspecified state.
    auto flush = [&] {
        if (!word.empty())
            words.push_back(std::move(word));
        word.clear();
    };
    for (std::size_t i = 0; i < key.size(); ++i) {
        char c = key[i];
        // Any character other than an ASCII letter or digit ends the current word and is dropped.
        if (!isLower(c) && !isUpper(c) && !isDigit(c)) {
            flush();
            continue;
        }
        if (!word.empty()) {
            char previous = key[i - 1];
            bool next = i + 1 < key.size() && isLower(key[i + 1]);
            // For "APIKey", 'K' follows the upper-case 'I' and comes before the lower-case 'e', so
            // "api" is closed. In "loginPass", 'P' follows 'n'. In "code2", the change from letter
            // to digit splits the word.
            if ((isUpper(c) && (isLower(previous) || (isUpper(previous) && next))) || isDigit(c) != isDigit(previous))
                flush();
        }
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    flush();
    return words;
}

}

bool looksLikeSecretKey(std::string_view key)
{
    auto words = wordsOf(key);
    // Joining the words removes separators and case, so "X-Api-Key" becomes "xapikey", which
    // contains "apikey".
    std::string joined;
    for (auto& word : words)
        joined += word;
    // Anywhere in the key, whatever the separators.
    static constexpr std::array<std::string_view, 30> parts { "password", "passwd", "passphrase", "pwd", "loginpass",
        "cookie", "token", "authorization", "authorisation", "body", "secret", "credential", "privatekey", "apikey", "appkey",
        "accesskey", "secretkey", "signingkey", "sessionid", "sessionkey", "signature", "captcha", "smscode", "verifycode",
        "verificationcode", "checkcode", "validcode", "validatecode", "authcode", "securitycode" };
    for (auto part : parts) {
        if (joined.find(part) != std::string::npos)
            return true;
    }
    // Whole words only: "auth" but not "author", "sign" but not "signal" or "design".
    static constexpr std::array<std::string_view, 8> wholeWords { "pin", "sid", "auth", "session", "sign", "otp", "cvv", "vcode" };
    for (auto& word : words) {
        for (auto whole : wholeWords) {
            if (word == whole)
                return true;
        }
    }
    // "pass" as a word or a part of one ("passcode", "adminpass"), unless it belongs to an
    // ordinary word ("passenger", "compass").
    static constexpr std::array<std::string_view, 17> ordinary { "passenger", "passage", "passport", "passive", "passion",
        "passing", "passed", "passable", "passover", "passerby", "compass", "encompass", "bypass", "surpass", "trespass",
        "overpass", "underpass" };
    for (const auto& word : words) {
        // Each occurrence of "pass" counts as ordinary only if an ordinary word lines up around
        // it. In "compass", "pass" sits at 3 and so does "compass"'s own, so word.substr(0, 7)
        // equals "compass". In "passengerpass", the second "pass" at 9 matches nothing, so the key
        // counts as a secret.
        for (auto at = word.find("pass"); at != std::string::npos; at = word.find("pass", at + 1)) {
            bool inOrdinaryWord = std::any_of(ordinary.begin(), ordinary.end(), [&](std::string_view plain) {
                auto offset = plain.find("pass");
                return at >= offset && std::string_view(word).substr(at - offset, plain.size()) == plain;
            });
            if (!inOrdinaryWord)
                return true;
        }
    }
    return false;
}

namespace {

// Inside an error's user info, reply bytes and objects (the response) are dropped as well.
fnd::Value filtered(const fnd::Value& value, bool insideError)
{
    // Keys are checked at every depth, so a secret nested inside a harmless member is still
    // dropped.
    if (value.isDictionary()) {
        fnd::Value clean = fnd::Value::dictionary();
        for (const auto& [key, member] : value.members()) {
            if (looksLikeSecretKey(key))
                continue;
            if (insideError && (member.isData() || member.isObject()))
                continue;
            clean.set(key, filtered(member, insideError));
        }
        return clean;
    }
    if (value.isArray()) {
        fnd::Value clean = fnd::Value::array();
        for (const auto& item : value.items()) {
            if (insideError && (item.isData() || item.isObject()))
                continue;
            clean.append(filtered(item, insideError));
        }
        return clean;
    }
    // An error is rebuilt with the same domain and code. Its user info is filtered with
    // insideError set, which holds for everything beneath it.
    if (auto error = value.asError())
        return fnd::Value(fnd::Error(error->domain(), error->code(), filtered(error->userInfo(), true)));
    // Scalars are returned unchanged; only keys decide what is removed.
    return value;
}

}

fnd::Value withoutSecrets(const fnd::Value& value)
{
    return filtered(value, false);
}

std::string reportPath(const std::string& fileName)
{
    return fnd::DataDirectory::subdirectory("Reports") + "/" + fileName;
}

bool appendReportLine(const std::string& fileName, const fnd::Value& record)
{
    auto path = reportPath(fileName);
    // O_APPEND puts each write at the current end of the file. O_NOFOLLOW makes the open fail when
    // the last part of the path is a symbolic link. Mode 0600 applies only when the file is
    // created.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    std::string line = record.dump() + "\n";
    const char* data = line.data();
    std::size_t left = line.size();
    bool ok = true;
    // A short write carries on from where it stopped. A zero or negative return stops with false,
    // and part of the line may already be in the file.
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
