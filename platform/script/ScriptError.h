#pragma once

#include "platform/foundation/Value.h"

#include <string>

namespace script {

// A failure of script code: a syntax error in the bundle, an uncaught throw, a call of an
// unknown module or method, or a bundle that cannot be read.
struct ScriptError {
    std::string message;
    // Script frames, newest first, one a line (may be empty).
    std::string stack;
    std::string sourceURL;
    unsigned line { 0 };

    // {"message", "stack", "sourceURL", "line"}.
    fnd::Value toValue() const;
};

}
