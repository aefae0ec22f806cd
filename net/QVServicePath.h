#pragma once

#include "platform/foundation/URLEncoding.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>
#include <string_view>

// Path components of the API clients' endpoints. Every text that comes from the user or the
// server (search texts, invite codes, brand names, ids, tab keys) is escaped as ONE path
// component, so that "/", "?", "#", "&" and "=" in it can neither change the endpoint nor add
// parameters, and "." and ".." (escaped whole, "%2E" and "%2E%2E") cannot step to another
// folder. A nil value reads "(null)", as a formatted nil prints.
namespace QVServicePath {

inline std::string component(std::string_view text)
{
    if (text == "." || text == "..")
        return text.size() == 1 ? "%2E" : "%2E%2E";
    return fnd::URLEncoding::escapingComponent(text);
}

inline std::string component(const std::string& text)
{
    return component(std::string_view(text));
}

inline std::string component(const char* text)
{
    return component(std::string_view(text));
}

inline std::string component(const fnd::Value& value)
{
    return value.isNull() ? std::string("(null)") : component(value.stringValue());
}

inline std::string component(std::int64_t number)
{
    return std::to_string(number);
}

// "true" or "false", the strings the server expects for its flags.
inline const char* flag(bool value)
{
    return value ? "true" : "false";
}

}
