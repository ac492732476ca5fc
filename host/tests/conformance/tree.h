// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The tree a conformance case sets up and looks at, on whichever host the
// test binary is linked with: real files in a fresh temporary folder for
// the POSIX host, the memory tree for the memory host. Paths are host paths.
#include <cstdint>
#include <string>
#include <vector>

namespace conformance {

// A fresh, empty folder for one case, made current; its host path. The
// previous case's tree is gone.
std::string freshRoot();
bool makeFolder(const std::string& path);
bool putFile(const std::string& path, const std::string& bytes);
// The whole file, or "<missing>".
std::string fileBytes(const std::string& path);
// The folder's names, sorted.
std::vector<std::string> listFolder(const std::string& path);
// Moves the file's last write `seconds` into the past.
bool ageFile(const std::string& path, int64_t seconds);
// Whether the folder's file system has unnamed files (O_TMPFILE).
bool hasUnnamedFiles(const std::string& folder);

}  // namespace conformance
