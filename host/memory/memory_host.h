// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The memory host: the host layer's interface (host/*.h) on a tree of
// folders and files kept in memory, for the fuzz harnesses and tests that run
// the programs' code many thousand times a second. It answers as the POSIX
// host does: names matched without regard to case by scanning folders, the
// same DOS error numbers for the same cases, the same fault seam
// (host/fault.h). It has no symbolic links, owners or permissions; a file
// grows to kDiskRoom bytes at most, and fails to grow as on a full disk.
// The clock stands still at kStartTime but for the host's waits, which
// move it on instead of sleeping.
//
// What follows is for the code that sets the tree up and looks at it
// afterwards; the programs' code sees only the host layer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host::memory {

constexpr int64_t kStartTime = 1700000000;  // 2023-11-14 22:13:20 UTC
constexpr int64_t kDiskRoom = int64_t{1} << 30;
// How many files may be open at once, as a process's descriptor limit.
constexpr size_t kOpenFileLimit = 1024;

// Makes the tree new: only the root folder "/", which is current; no file
// open; the clock at kStartTime; the console's texts and the speaker's
// requests empty. The fault seam is left as it is.
void reset();

// Host paths here are those of the POSIX host: "/" separates, a path not
// beginning with "/" is taken from the current folder.
// Makes the folder and those above it that are missing; false when a file
// stands in the way.
bool makeFolders(const std::string& hostPath);
// Makes the folder current; false when it is not one.
bool changeFolder(const std::string& hostPath);
// Writes a whole file, made when missing, its time now; false when its folder
// is missing or the name is a folder's.
bool putFile(const std::string& hostPath, std::string_view bytes);
// The whole file; false when no file is there.
bool getFile(const std::string& hostPath, std::string& bytes);
bool exists(const std::string& hostPath);
// The names in a folder, in its order (by bytes); empty when it is none.
std::vector<std::string> folderEntries(const std::string& hostPath);
// Sets the file's last write to `seconds` before now; false when it is missing.
bool setFileAge(const std::string& hostPath, int64_t seconds);
// The path from the root, "." and ".." taken away.
std::string absolutePath(const std::string& hostPath);
// What the programs wrote to the console since the reset.
const std::string& consoleOutput();
const std::string& consoleErrors();
size_t openFileCount();

}  // namespace host::memory
