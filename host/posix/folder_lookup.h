// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the case-matching path layer (host/posix/path.cpp) and the open
// errors' mapping ask of the file system they work on: the real one on
// POSIX, the tree of the memory host (host/memory/) there.
#include <string>
#include <string_view>

#include "formats/ascii.h"

namespace host {

// Whether anything is there under the path, a symbolic link included.
bool entryExists(const std::string& hostPath);
// Whether the path names a folder, links followed.
bool isFolder(const std::string& hostPath);
// The first entry of `folder` ("" for the current one) that matches `name`
// without regard to ASCII case, in the folder's own order. `readable` tells
// whether the folder could be read at all.
bool findInFolder(const std::string& folder, std::string_view name, std::string& found, bool& readable);

// Forgets the folders path.cpp has resolved, for a tree made anew.
void forgetResolvedFolders();

inline bool sameIgnoringCase(std::string_view a, std::string_view b) { return formats::equalIgnoringAsciiCase(a, b); }

}  // namespace host
