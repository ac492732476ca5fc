// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Raw byte files: positioned and sequential reads and writes, sizes. No
// translation of line ends or end-of-file bytes. Every call returns 0 or a DOS
// error number (host/dos_error.h); a call on a file that is not open returns
// kFileNotOpen. This is the only code that touches the host's files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/dos_error.h"

namespace host {

// What names an open file to the host: a descriptor on POSIX, a handle on
// Windows; both fit a pointer-sized integer, and -1 is none on both.
using FileHandle = intptr_t;
constexpr FileHandle kNoFile = -1;

struct File {
  FileHandle handle = kNoFile;
  std::string path;  // the host path, for reports
};

inline bool isOpen(const File& f) { return f.handle != kNoFile; }

enum class Access { kRead, kReadWrite };

// Opens an existing file given by a DOS-style path.
int openFile(File& f, std::string_view dosPath, Access access);
// Same, for a path already in host form.
int openHostFile(File& f, const std::string& hostPath, Access access);
// Creates the file, or empties it when it exists; open for reading and writing,
// readable and writable by all, as the umask allows.
int createFile(File& f, std::string_view dosPath);
int createHostFile(File& f, const std::string& hostPath);
// Creates a scratch file `<stem>.<process number><extension>` in a host folder
// that goes away when it is closed or the process ends, however it ends.
int createScratchFile(File& f, const std::string& hostFolder, const std::string& stem, const std::string& extension);
// Creates the file only when it is not there yet, never opening one that is:
// kFileExists when it is (in any spelling the path resolves to). For a lock
// file that two programs may try to create at the same time.
int createNewFile(File& f, std::string_view dosPath);
// Same, for a path already in host form; a symbolic link under the name counts
// as a file that is there.
int createNewHostFile(File& f, const std::string& hostPath);
// Same, for a file that is to take another's place once it is whole: where the
// host can, the system removes it when it is closed or the process ends,
// however it ends, unless keepFile was called on it first.
// POSIX: an unnamed file in the folder (O_TMPFILE), or where the system has
// none an ordinary new file (one a killed run left goes at the next run).
// Windows: marked for deletion while open.
int createNewTransientHostFile(File& f, const std::string& hostPath);
// Lets such a file outlast its close.
int keepFile(File& f);

// Opens the file `f` has open once more, read only, for positioned reads
// (readAt) from another thread while `f` is read from this one: the same
// file, even where its name has gone to another since. Counted as an open.
int reopenForReading(File& f, File& other);

// Reads up to n bytes at offset; `got` is how many came (fewer at the end).
int readAt(File& f, int64_t offset, void* dst, size_t n, size_t& got);
// Reads the next bytes of the file; `got` is 0 at its end.
int readNext(File& f, void* dst, size_t n, size_t& got);
// Writes all n bytes at offset; a short write is kWriteFault.
int writeAt(File& f, int64_t offset, const void* src, size_t n);
// Writes all n bytes at the current position; a short write is kWriteFault.
int writeNext(File& f, const void* src, size_t n);
int fileSize(File& f, int64_t& size);
int truncateFile(File& f, int64_t size);
// Closes the file; it is no longer open whatever the result.
int closeFile(File& f);
// Closes the file as the end of the process would: no counted operation (the
// fault seam is not taken) and no result. For a file a failed step leaves
// open on its way out (host/owned_file.h); a file not open is left alone.
void releaseFile(File& f);

// Moves a file over another (same folder); kAccessDenied or the open mapping on failure.
int renameHostFile(const std::string& from, const std::string& to);
// Three ways to delete a file, which differ in what they report and what the
// path names:
// Removes a file quietly: no result, and past the fault seam (not counted).
// Used only to clean up after ourselves.
void removeHostFileQuietly(const std::string& hostPath);
// Deletes a closed file, through the fault seam (FileOperation::kDelete):
// 0, kFileNotFound when it is gone already, or the DOS number. A symbolic
// link is deleted itself.
int deleteHostFile(const std::string& hostPath);
// Deletes a closed file this run created, as deleteHostFile does, but
// following symbolic links: the file itself, also when its path named it
// through one (the create made the link's target), which then stays as it was.
int deleteFileFollowingLinks(const std::string& hostPath);
// Whether a DOS-style path names a file that is there (not a folder), found as
// openFile finds it. Only a look: nothing is opened and the fault seam is not
// taken, so a program may ask before it opens anything.
bool isFile(std::string_view dosPath);
// How many seconds before now the file was last written, by the host's clock
// (negative for a time ahead of it); kFileNotFound when it is not there.
int fileAgeSeconds(const std::string& hostPath, int64_t& seconds);
// When the file was last written, in the host's own fine units (nanoseconds
// on POSIX, 100 ns on Windows): for telling which of two files was written
// later. kFileNotFound when it is not there.
int fileWriteTime(const std::string& hostPath, int64_t& time);

// For replacing a file by renaming a new one over it. The file a path names
// when its last component is a symbolic link (followed to the end; relative
// targets taken from the link's folder), so that the link stays and the file
// it points to is replaced; the path itself otherwise.
std::string linkTargetPath(const std::string& hostPath);
// Gives the open file the owner, group and permission bits of the file at
// `model`, when that exists; whatever the process may not change is skipped.
void takeOwnerAndMode(File& f, const std::string& model);

// Test seam: closes every file of this layer that is still open, as the end of
// the process would, for tests that run a program's code in-process and end
// its run through an exit hook (host/console.h). The File records that held
// them must not be used again. The programs never call it.
void closeAllFiles();

}  // namespace host
