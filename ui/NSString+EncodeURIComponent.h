#pragma once

#include <string>
#include <string_view>

// Percent-escapes the text's UTF-8 bytes ("%" and two upper-case hex digits) except ASCII
// letters, digits and "-._~": the URL escaping plus the characters "!*'();:@&=+$,/?%#[]".
std::string encodeURIComponent(std::string_view text);
