/*
 * Packs the error's four fields into one dictionary keyed by field name.
 */
#include "platform/script/ScriptError.h"

namespace script {

fnd::Value ScriptError::toValue() const
{
    return fnd::Value::dictionary({ { "message", message }, { "stack", stack }, { "sourceURL", sourceURL }, { "line", line } });
}

}
