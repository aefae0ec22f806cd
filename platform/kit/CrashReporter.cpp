/*
 * Keeps the reporter's user fields and custom keys in one shared instance. Every accepted call
 * goes through record, which keeps it in memory and appends it to the report log through
 * detail::appendReportLine.
 */
#include "platform/kit/CrashReporter.h"

#include "platform/kit/detail/ReportLog.h"

namespace kit {

namespace {

fnd::Value optionalText(const std::optional<std::string>& text)
{
    return text ? fnd::Value(*text) : fnd::Value();
}

}

CrashReporter& CrashReporter::sharedInstance()
{
    static CrashReporter instance;
    return instance;
}

void CrashReporter::record(fnd::Value entry)
{
    m_records.push_back(entry);
    detail::appendReportLine(LogFileName, entry);
}

void CrashReporter::start()
{
    if (m_started)
        return;
    m_started = true;
    // start records only its first call; the user setters record every call, even when the value
    // is unchanged.
    record(fnd::Value::dictionary({ { "call", "start" } }));
}

void CrashReporter::setUserIdentifier(std::optional<std::string> identifier)
{
    m_userIdentifier = std::move(identifier);
    record(fnd::Value::dictionary({ { "call", "setUserIdentifier" }, { "value", optionalText(m_userIdentifier) } }));
}

void CrashReporter::setUserName(std::optional<std::string> name)
{
    m_userName = std::move(name);
    record(fnd::Value::dictionary({ { "call", "setUserName" }, { "value", optionalText(m_userName) } }));
}

void CrashReporter::setUserEmail(std::optional<std::string> email)
{
    m_userEmail = std::move(email);
    record(fnd::Value::dictionary({ { "call", "setUserEmail" }, { "value", optionalText(m_userEmail) } }));
}

void CrashReporter::setObjectForKey(const fnd::Value& value, const std::string& key)
{
    // An empty key or one that looks secret is dropped silently, with nothing stored or recorded.
    if (key.empty() || detail::looksLikeSecretKey(key))
        return;
    // The value is passed through withoutSecrets first, so both the stored key and the record hold
    // the filtered copy.
    auto clean = detail::withoutSecrets(value);
    m_customKeys.set(key, clean);
    record(fnd::Value::dictionary({ { "call", "setObjectForKey" }, { "key", key }, { "value", clean } }));
}

// Only the in-memory state is cleared; lines already appended to the log file stay.
void CrashReporter::resetForTesting()
{
    m_started = false;
    m_userIdentifier.reset();
    m_userName.reset();
    m_userEmail.reset();
    m_customKeys = fnd::Value::dictionary();
    m_records.clear();
}

}
