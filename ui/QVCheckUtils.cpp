/*
 * Each check hands its fixed pattern and the optional text to one helper, which fails an absent
 * text and otherwise asks the regex library for a match of the whole text.
 */
#include "ui/QVCheckUtils.h"

#include "platform/foundation/Regex.h"

namespace {

// As "SELF MATCHES %@": the pattern must match the whole text.
bool matches(const char* pattern, const std::optional<std::string>& text)
{
    // An absent text returns false before any regex work is done.
    if (!text)
        return false;
    return fnd::Regex::matches(pattern, *text);
}

}

// The checks differ only in which pattern constant from the header they pass.
bool QVCheckUtils::checkTelNumber(const std::optional<std::string>& text) { return matches(TelNumberPattern, text); }
bool QVCheckUtils::checkPassword(const std::optional<std::string>& text) { return matches(PasswordPattern, text); }
bool QVCheckUtils::checkUserName(const std::optional<std::string>& text) { return matches(UserNamePattern, text); }
bool QVCheckUtils::checkUserIdCard(const std::optional<std::string>& text) { return matches(UserIdCardPattern, text); }
bool QVCheckUtils::checkEmployeeNumber(const std::optional<std::string>& text) { return matches(EmployeeNumberPattern, text); }
bool QVCheckUtils::checkURL(const std::optional<std::string>& text) { return matches(URLPattern, text); }
