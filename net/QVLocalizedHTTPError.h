#pragma once

#include "platform/foundation/Error.h"

#include <cstdint>

// A readable Chinese description for an HTTP status (400, 403, 404, 500 to 504) or a URL-loading
// failure (-1001, -1003, -1005, -1009, -1011); a code of 0 means the error's own code. A known
// code gives a new error with the given error's domain and own code, that description and the
// given error's failure reason (else "UnknowError"); any other code returns the error unchanged.
fnd::Error QVLocalizedHTTPError(const fnd::Error& error, std::int64_t code);
