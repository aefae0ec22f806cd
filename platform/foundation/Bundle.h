#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// The application's resources folder and its information dictionary (Info.json in that folder).
//
// The folder is $CRATEMILL_RESOURCES when set (and not empty), else the "resources" folder next
// to the running executable; it is looked up on every call. This is the one place that decides
// where resources are: everything else (images, fonts, script bundles) asks it. Thread-safe.
class Bundle {
public:
    static Bundle& mainBundle();

    std::string resourcePath() const;

    // Info.json's dictionary; an empty dictionary when the file is missing or damaged.
    Value infoDictionary() const;
    Value objectForInfoDictionaryKey(std::string_view key) const;

    // The full path of "<name>.<type>" (or of name alone when type is empty) in the resources
    // folder or the given folder inside it; absent when nothing is there. Names that would leave
    // the resources folder (absolute, or with a ".." part) find nothing.
    std::optional<std::string> pathForResource(std::string_view name, std::string_view type,
        std::string_view directory = {}) const;

    Bundle();
    ~Bundle();
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}
