/*
 * Exposes show and error to script; each passes its single string argument straight to the
 * matching Toast function.
 */
#include "hybrid/RNToastManager.h"

#include "ui/Toast.h"

CM_DEFINE_CLASS(RNToastManager)

std::vector<script::ExportedMethod> RNToastManager::exportedMethods()
{
    return {
        method("show", { script::ArgType::String }, [](const fnd::Value::Array& a) { Toast::show(a[0].stringValue()); }),
        method("error", { script::ArgType::String }, [](const fnd::Value::Array& a) { Toast::error(a[0].stringValue()); }),
    };
}
