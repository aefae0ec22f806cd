/*
 * Builds the errors the Signal platform sends itself, and recognises them by domain and code only,
 * so the message text never affects a match.
 */
#include "platform/rx/Errors.h"

namespace rx {

fnd::Error timeoutError()
{
    return fnd::Error::make(SignalErrorDomain, SignalErrorTimedOut, "The operation timed out.");
}

bool isTimeoutError(const fnd::Error& error)
{
    return error.domain() == SignalErrorDomain && error.code() == SignalErrorTimedOut;
}

fnd::Error commandNotEnabledError()
{
    return fnd::Error::make(CommandErrorDomain, CommandErrorNotEnabled, "The command is disabled and cannot be executed");
}

bool isCommandNotEnabledError(const fnd::Error& error)
{
    return error.domain() == CommandErrorDomain && error.code() == CommandErrorNotEnabled;
}

}
