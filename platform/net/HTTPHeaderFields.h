#pragma once

#include <map>
#include <string>
#include <string_view>

namespace net {

// Header names compare without regard to ASCII case ("content-type" finds "Content-Type").
struct CaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// Request and response header fields, one value per name (repeated response headers are
// joined with ", ").
using HTTPHeaderFields = std::map<std::string, std::string, CaseInsensitiveLess>;

}
