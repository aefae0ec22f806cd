#pragma once

#include <string>
#include <string_view>

// A typed search text without the horizontal white space at both ends: the space separators of
// Unicode (the ideographic space among them) and tabs. Line breaks stay.
std::string trimmingSearchText(std::string_view text);
