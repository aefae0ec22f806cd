#pragma once

// Internal to platform/script.
namespace script::detail {

// The script run before every bundle: a function of (native, moduleConfig) that sets up
// NativeModules, timers, console, fetch, AppRegistry, AppEvents and ViewEvents on the global
// object and returns the object through which the native side calls back in.
extern const char* const PreludeSource;

}
