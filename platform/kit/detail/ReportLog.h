#pragma once

#include "platform/foundation/Value.h"

#include <string>
#include <string_view>

// Internal to platform/kit: what the crash reporter and the analytics stand-ins share.
namespace kit::detail {

// True for a key that names a secret or a message body, compared without case and separators:
// passwords ("pwd", and "pass" as a word or a part of one, "password", "passcode", "loginPass",
// "adminpass", but not inside ordinary words such as "passenger" or "compass"), cookies, tokens,
// authorisation ("Authorization", "auth"), sessions ("sessionId", "sid"), keys ("apiKey",
// "appKey", "privateKey"), signatures ("sign"), one-time codes ("smsCode", "captcha",
// "verifyCode", "otp"), credentials, secrets and bodies. Other short names count as whole words
// only ("auth" but not "author").
bool looksLikeSecretKey(std::string_view key);
// The value without the members whose keys look like secrets, at every depth of dictionaries,
// arrays and errors; an error's user info also loses the reply bytes and objects it carries.
fnd::Value withoutSecrets(const fnd::Value&);
// Appends one line of JSON to <data>/Reports/<fileName> (folder 0700, file 0600). False when
// the file cannot be written.
bool appendReportLine(const std::string& fileName, const fnd::Value& record);
std::string reportPath(const std::string& fileName);

}
