// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Turns a DOS-style path into a path on this host:
//  - "\" and "/" both separate; a leading drive letter and colon is dropped;
//  - each component is matched against its directory's entries without regard
//    to ASCII case: the exact name first, then the name in capitals and in
//    small letters (the usual DOS spellings), then the first entry of the
//    folder that matches; a component that does not exist keeps the spelling
//    given, so a new file gets the program's spelling.
// The folders of absolute paths are remembered once found (the server opens
// the same few files again and again); file names are looked up every time.
// Windows takes the path as written (drive, either separator) and leaves the
// names to its file system, which matches them without regard to case.
std::string hostPath(std::string_view dosPath);

// For opening an existing file by trying its spellings: the host folder of a
// DOS path, resolved as hostPath does ("" for the current folder, else ending
// in "/"), and its last component as given. False when a folder of the path
// is missing or the path names no file; hostPath then tells the rest.
bool hostFolderAndName(std::string_view dosPath, std::string& folder, std::string& name);

// The spellings of a name tried before its folder is scanned, each once: as
// given, in capitals, in small letters.
std::vector<std::string> usualSpellings(std::string_view name);

// The folder part of a host path ("." when it has none).
std::string parentDirectory(const std::string& hostPath);

}  // namespace host
