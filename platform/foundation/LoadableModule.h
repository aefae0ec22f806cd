#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace fnd {

// A part of the program built as a shared module of its own because it needs a heavy library
// (the web engine, the script runtime, the camera), loaded the first time something needs it
// instead of at start. A module is the file "<name>.so" in the "engines" folder next to the
// running program; it is opened by that full path, never looked for along a search path. It
// offers what it has through one entry function: `extern "C" void* <entry>()`, which returns the
// module's one interface object (the caller knows its type).
//
// What the module uses of the platform it finds in the program that loads it: the program exports
// its symbols and holds the whole platform layer (see cratemill_load_engines in CMakeLists.txt).
// Thread-safe.
class LoadableModule {
public:
    // What opening a module gave: the entry function's object, or why there is none.
    struct Outcome {
        void* object { nullptr };
        std::string failure;
    };

    // Opens the module and calls its entry function, once per process: later calls give the first
    // outcome (a module that could not be loaded is not tried again). A failure is also written
    // once to standard error, with the dynamic loader's reason.
    static Outcome open(const std::string& name, const std::string& entry);

    // The folder modules are loaded from: "engines" next to the running program.
    static std::filesystem::path folder();

    // Tests: modules not opened yet are looked for in this folder instead (none: the usual one),
    // and every outcome so far is forgotten (modules already loaded stay loaded; opening them
    // again gives the same objects).
    static void setFolderForTesting(std::optional<std::filesystem::path>);
};

}
