#pragma once

#include <string>
#include <string_view>

namespace fnd {

// The user's data folder, where user defaults, the keychain, cookies and installed script
// bundles live: $CRATEMILL_HOME when set, else $XDG_DATA_HOME/cratemill, else
// ~/.local/share/cratemill. The environment is read on every call, so a test that points
// CRATEMILL_HOME elsewhere is followed at once.
class DataDirectory {
public:
    // The folder, created (with its parents) when missing; a folder this call creates is
    // owner-only (0700).
    static std::string path();
    // A folder inside the data folder ("Preferences", "Keychain"), created 0700 when missing.
    static std::string subdirectory(std::string_view name);

    // Creates a folder and its missing parents; the folder itself gets the given mode, and an
    // existing folder that belongs to this user is narrowed to it. A link in the folder's place
    // is never followed: it is removed (its target untouched) and a real folder made instead.
    // False when it cannot be made.
    static bool makePrivateDirectory(const std::string& path, unsigned mode = 0700);
};

}
