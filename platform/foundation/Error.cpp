#include "platform/foundation/Error.h"

namespace fnd {

Error::Error(std::string domain, std::int64_t code, Value userInfo)
    : m_domain(std::move(domain))
    , m_code(code)
    , m_userInfo(userInfo.isDictionary() ? std::move(userInfo) : Value())
{
}

Error Error::make(std::string domain, std::int64_t code, std::optional<std::string> description,
    std::optional<std::string> failureReason)
{
    Value info;
    if (description)
        info.set(NSLocalizedDescriptionKey, *description);
    if (failureReason)
        info.set(NSLocalizedFailureReasonErrorKey, *failureReason);
    return Error(std::move(domain), code, std::move(info));
}

std::string Error::localizedDescription() const
{
    if (auto description = m_userInfo[NSLocalizedDescriptionKey].asString())
        return *description;
    // The system's default text, in its language (Chinese), naming the domain and the code.
    return "未能完成操作。（\u201c" + m_domain + "\u201d错误" + std::to_string(m_code) + "。）";
}

std::optional<std::string> Error::localizedFailureReason() const
{
    return m_userInfo[NSLocalizedFailureReasonErrorKey].asString();
}

bool Error::operator==(const Error& other) const
{
    return m_domain == other.m_domain && m_code == other.m_code && m_userInfo == other.m_userInfo;
}

}
