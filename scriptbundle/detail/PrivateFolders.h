#pragma once

#include <string>

namespace scriptbundle::detail {

// Makes the folders of `relative` (a path of plain names, "a/b/c") inside the existing folder
// `base`, one level at a time and owner-only (0700) at every level, whatever the umask. A level
// that already exists must be a real folder, never a link, and is narrowed to 0700 too. False
// when a level is a link or anything else than a folder, or cannot be made.
bool makePrivateFolders(const std::string& base, const std::string& relative);

// The same, leaving the innermost folder open: its descriptor (the caller closes it), or -1.
// Files opened relative to it are never reached through a link standing in for a folder.
int openPrivateFolders(const std::string& base, const std::string& relative);

}
