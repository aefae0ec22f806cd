#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// Percent-escaping of URLs and their parts. Escapes are "%" and two upper-case hex digits of
// each UTF-8 byte.
class URLEncoding {
public:
    // For a whole URL: escapes space, control characters, '"', "<>", "{}", "|", "\", "^", "`",
    // bytes above 0x7F and a "%" that does not start a valid "%XX"; keeps letters, digits,
    // "-._~:/?#[]@!$&'()*+,;=" and existing escapes, so an already escaped URL stays the same.
    static std::string escapingURLString(std::string_view url);

    // For one path component or one query key or value: keeps only "A-Za-z0-9-._~".
    static std::string escapingComponent(std::string_view text);

    // Undoes percent-escaping; absent when a "%" is not followed by two hex digits or the
    // result is not valid UTF-8. "+" stays.
    static std::optional<std::string> removingPercentEncoding(std::string_view text);

    // "a=1&b=x%20y" from a dictionary, keys in ascending order, as the HTTP client built query
    // strings and form bodies: a nested dictionary gives "key[sub]=v", an array "key[]=v" per
    // element (the brackets escaped with the rest of the key: "key%5Bsub%5D=v"), an absent
    // element the bare key. Values print as their stringValue. Anything but a dictionary gives "".
    static std::string queryString(const Value& parameters);
};

}
