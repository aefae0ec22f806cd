#pragma once

#include <optional>
#include <string>
#include <string_view>

// URL helpers of the networking module (not part of its interface).
namespace net::detail {

struct URLParts {
    std::string scheme; // lower case
    std::string host;   // lower case, without brackets
    std::string path;   // "/" when empty
    std::string query;  // without "?"
};

std::optional<URLParts> parseURL(std::string_view URL);
// The reference resolved against the base (RFC 3986); an absolute reference stands alone.
std::optional<std::string> resolveURL(std::string_view base, std::string_view reference);

}
