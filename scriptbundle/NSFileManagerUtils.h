#pragma once

#include <string>
#include <vector>

// Directory helpers over fnd::FileManager. The user folders are looked up on first use and kept;
// an empty answer is not kept, so the next call looks again. Thread-safe.
class NSFileManagerUtils {
public:
    // The names of a directory's entries whose extension (after the last ".") is exactly `type`
    // ("zip" matches "a.zip" and "a.tar.zip", not "a.ZIP") and that exist; none for a missing
    // directory.
    static std::vector<std::string> getFilenamelistOfType(const std::string& type, const std::string& dirPath);
    // Whether anything at all (file, folder, link target) exists at the path.
    static bool isFileExistAtPath(const std::string& path);

    static std::string getCacheDirectory();
    static std::string getDocumentDirectory();
    static std::string getLibraryDirectory();

    // Forgets the kept folders (tests that switch data folders).
    static void resetForTesting();
};
