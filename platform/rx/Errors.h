#pragma once

#include "platform/foundation/Error.h"

#include <cstdint>

namespace rx {

// Errors made by the Signal platform itself; screens recognise them by domain and code.
inline constexpr const char* SignalErrorDomain = "RACSignalErrorDomain";
inline constexpr std::int64_t SignalErrorTimedOut = 1;
inline constexpr const char* CommandErrorDomain = "RACCommandErrorDomain";
inline constexpr std::int64_t CommandErrorNotEnabled = 1;

// Sent by Signal::timeout when the time runs out.
fnd::Error timeoutError();
bool isTimeoutError(const fnd::Error&);

// Returned by Command::execute while the Command is not enabled.
fnd::Error commandNotEnabledError();
bool isCommandNotEnabledError(const fnd::Error&);

}
