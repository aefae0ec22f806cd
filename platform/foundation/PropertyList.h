#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// Reads XML property lists: <dict> (with <key>s), <array>, <string>, <integer>, <real>,
// <true/> and <false/>, under a <plist> root, with the XML declaration, a DOCTYPE and comments
// allowed and the five named entities and numeric character references decoded. Other elements
// (<data>, <date>) and binary property lists are not read. Nesting is limited to
// Value::MaxJsonDepth levels.
class PropertyList {
public:
    // The top object, or nullopt when the text is not a well-formed list of those elements.
    static std::optional<Value> parse(std::string_view text);
    // The same for a file; nullopt also when it cannot be read.
    static std::optional<Value> read(const std::string& path);

    PropertyList() = delete;
};

}
