#pragma once

#include <string>
#include <string_view>

// Unpacks the zip archives of downloaded script bundles.
class RNZipArchive {
public:
    // Unpacks every entry of the archive into the existing destination folder, replacing files of
    // the same name; new folders are 0700, files 0600. Each file is written under a temporary name
    // in its folder and renamed into place once whole and checked, so a file of the destination is
    // always either the earlier one or the complete new one, and no temporary file stays behind.
    // False when the archive cannot be read, an entry is damaged or cannot be written (the
    // entries before it stay unpacked), or the archive holds an entry that does not belong inside
    // the destination: an absolute name, a ".." part, a symbolic link or another special file.
    // Names are all checked before anything is written, so a refused archive writes nothing.
    // Nothing is flushed to disk here: the destination is a staging folder.
    static bool unzipFileAtPath(const std::string& archivePath, const std::string& destinationPath);

    // Whether an entry name stays inside the folder it is unpacked into.
    static bool isContainedEntryName(std::string_view name);
};
