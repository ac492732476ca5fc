// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/dos_error.h"
#include "host/fault.h"
#include "host/path.h"

namespace host {
namespace {

// Every descriptor this layer holds open, for closeAllFiles. Never freed, so
// that it outlives any file closed at exit.
std::vector<int>& openDescriptors() {
  static std::vector<int>* fds = new std::vector<int>;
  return *fds;
}

int fdOf(const File& f) { return static_cast<int>(f.handle); }

// The descriptors of unnamed files that createNewTransientHostFile made and
// keepFile has not yet named.
std::vector<int>& unnamedDescriptors() {
  static std::vector<int>* fds = new std::vector<int>;
  return *fds;
}

void forget(std::vector<int>& fds, int fd) {
  auto held = std::find(fds.begin(), fds.end(), fd);
  if (held != fds.end()) fds.erase(held);
}

// Opens without the fault seam: -1 and errno set on failure, or -2 for a
// folder opened for reading.
int openRaw(const std::string& hp, int flags) {
  int fd = ::open(hp.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  // A folder is no file to DOS either. Opening one for writing already fails
  // (EISDIR, access denied); only a read-only open needs the test.
  struct stat st;
  if ((flags & O_ACCMODE) == O_RDONLY && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -2;
  }
  return fd;
}

int finishOpen(File& f, const std::string& hp, int fd) {
  f.path = hp;
  if (fd == -2) return kAccessDenied;
  if (fd < 0) return dosErrorFromOpen(errno, hp.c_str());
  f.handle = fd;
  openDescriptors().push_back(fd);
  return kOk;
}

int openWith(File& f, const std::string& hp, int flags, FileOperation kind) {
  f.handle = kNoFile;
  f.path = hp;
  if (int err = takeFault(kind, hp)) return dosErrorFromOpen(err, hp.c_str());
  return finishOpen(f, hp, openRaw(hp, flags));
}

}  // namespace

int openHostFile(File& f, const std::string& hp, Access access) {
  return openWith(f, hp, access == Access::kRead ? O_RDONLY : O_RDWR, FileOperation::kOpen);
}

int openFile(File& f, std::string_view dosPath, Access access) {
  int flags = access == Access::kRead ? O_RDONLY : O_RDWR;
  f.handle = kNoFile;
  std::string folder, name;
  if (!hostFolderAndName(dosPath, folder, name)) return openWith(f, hostPath(dosPath), flags, FileOperation::kOpen);
  f.path = folder + name;
  if (int err = takeFault(FileOperation::kOpen, f.path)) return dosErrorFromOpen(err, f.path.c_str());
  // The usual spellings are tried by opening them, which spares a look-up of
  // the name before each open; the folder is scanned only when none is there.
  int fd = openRaw(f.path, flags);
  if (fd != -1 || errno != ENOENT) return finishOpen(f, f.path, fd);
  std::vector<std::string> spellings = usualSpellings(name);
  for (size_t n = 1; n < spellings.size(); ++n) {
    std::string hp = folder + spellings[n];
    fd = openRaw(hp, flags);
    if (fd != -1 || errno != ENOENT) return finishOpen(f, hp, fd);
  }
  std::string hp = hostPath(dosPath);
  return finishOpen(f, hp, openRaw(hp, flags));
}

int createHostFile(File& f, const std::string& hp) {
  return openWith(f, hp, O_RDWR | O_CREAT | O_TRUNC, FileOperation::kCreate);
}

int createFile(File& f, std::string_view dosPath) { return createHostFile(f, hostPath(dosPath)); }

int createScratchFile(File& f, const std::string& folder, const std::string& stem, const std::string& extension) {
  // Made new, never opened: a link planted under the name must not send the
  // blocks elsewhere. A name that is taken gets a number after the process's.
  const std::string base = folder + "/" + stem + "." + std::to_string(::getpid());
  int err = kFileExists;
  for (int n = 0; err == kFileExists && n < 100; ++n) {
    std::string hp = base;
    if (n > 0) hp += '.' + std::to_string(n);
    hp += extension;
    err = createNewHostFile(f, hp);
    // The open descriptor keeps the file; with its name gone no crash can leave it behind.
    if (err == kOk) ::unlink(hp.c_str());
  }
  return err;
}

int reopenForReading(File& f, File& other) {
  other.handle = kNoFile;
  other.path = f.path;
  if (!isOpen(f)) return kFileNotOpen;
  if (int err = takeFault(FileOperation::kOpen, f.path)) return dosErrorFromOpen(err, f.path.c_str());
  // The copy shares the original's position, which pread neither uses nor moves.
  int fd = ::fcntl(fdOf(f), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return dosErrorFromOpen(errno, f.path.c_str());
  other.handle = fd;
  openDescriptors().push_back(fd);
  return kOk;
}

int readAt(File& f, int64_t offset, void* dst, size_t n, size_t& got) {
  got = 0;
  if (!isOpen(f)) return kFileNotOpen;
  if (int err = takeFault(FileOperation::kRead, f.path)) return dosErrorFromIo(err, kReadFault);
  char* p = static_cast<char*>(dst);
  while (got < n) {
    ssize_t r = ::pread(fdOf(f), p + got, n - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return dosErrorFromIo(errno, kReadFault);
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return kOk;
}

int readNext(File& f, void* dst, size_t n, size_t& got) {
  got = 0;
  if (!isOpen(f)) return kFileNotOpen;
  if (int err = takeFault(FileOperation::kRead, f.path)) return dosErrorFromIo(err, kReadFault);
  char* p = static_cast<char*>(dst);
  while (got < n) {
    ssize_t r = ::read(fdOf(f), p + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return dosErrorFromIo(errno, kReadFault);
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return kOk;
}

int writeAt(File& f, int64_t offset, const void* src, size_t n) {
  if (!isOpen(f)) return kFileNotOpen;
  if (int err = takeFault(FileOperation::kWrite, f.path)) return dosErrorFromIo(err, kWriteFault);
  const char* p = static_cast<const char*>(src);
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pwrite(fdOf(f), p + done, n - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return dosErrorFromIo(errno, kWriteFault);
    }
    if (r == 0) return kWriteFault;
    done += static_cast<size_t>(r);
  }
  return kOk;
}

int writeNext(File& f, const void* src, size_t n) {
  if (!isOpen(f)) return kFileNotOpen;
  if (int err = takeFault(FileOperation::kWrite, f.path)) return dosErrorFromIo(err, kWriteFault);
  const char* p = static_cast<const char*>(src);
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::write(fdOf(f), p + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      return dosErrorFromIo(errno, kWriteFault);
    }
    if (r == 0) return kWriteFault;
    done += static_cast<size_t>(r);
  }
  return kOk;
}

int fileSize(File& f, int64_t& size) {
  size = 0;
  if (!isOpen(f)) return kFileNotOpen;
  if (int err = takeFault(FileOperation::kSize, f.path)) return dosErrorFromIo(err, kReadFault);
  struct stat st;
  if (::fstat(fdOf(f), &st) != 0) return dosErrorFromIo(errno, kReadFault);
  size = static_cast<int64_t>(st.st_size);
  return kOk;
}

int truncateFile(File& f, int64_t size) {
  if (!isOpen(f)) return kFileNotOpen;
  if (int err = takeFault(FileOperation::kTruncate, f.path)) return dosErrorFromIo(err, kWriteFault);
  if (::ftruncate(fdOf(f), static_cast<off_t>(size)) != 0) return dosErrorFromIo(errno, kWriteFault);
  return kOk;
}

int closeFile(File& f) {
  if (!isOpen(f)) return kFileNotOpen;
  int fd = fdOf(f);
  f.handle = kNoFile;
  forget(openDescriptors(), fd);
  forget(unnamedDescriptors(), fd);
  int err = takeFault(FileOperation::kClose, f.path);
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  return err ? dosErrorFromIo(err, kWriteFault) : kOk;
}

void releaseFile(File& f) {
  if (!isOpen(f)) return;
  int fd = fdOf(f);
  f.handle = kNoFile;
  forget(openDescriptors(), fd);
  forget(unnamedDescriptors(), fd);
  ::close(fd);
}

int renameHostFile(const std::string& from, const std::string& to) {
  if (int err = takeFault(FileOperation::kRename, to)) return dosErrorFromOpen(err, to.c_str());
#ifdef RENAME_EXCHANGE
  // Over an existing file, swap the two names and then remove the old file:
  // as atomic as a plain rename, but some file systems make a plain rename
  // over a file write out the new file's data first, which costs the index
  // builder more than all its sorting. Only a file over another file: a swap
  // with a folder would go through where rename refuses, and one of two
  // names of a single file would lose it where rename leaves it alone.
  struct stat source, target;
  bool swappable = ::lstat(to.c_str(), &target) == 0 && ::lstat(from.c_str(), &source) == 0 &&
                   !S_ISDIR(target.st_mode) && !S_ISDIR(source.st_mode) &&
                   !(source.st_dev == target.st_dev && source.st_ino == target.st_ino);
  if (swappable && ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
    ::unlink(from.c_str());
    return kOk;
  }
#endif
  // Nothing to swap with, or no swapping here: the plain rename.
  if (::rename(from.c_str(), to.c_str()) != 0) return dosErrorFromOpen(errno, to.c_str());
  return kOk;
}

void removeHostFileQuietly(const std::string& hp) { ::unlink(hp.c_str()); }

int createNewFile(File& f, std::string_view dosPath) { return createNewHostFile(f, hostPath(dosPath)); }

namespace {

// createNewHostFile and createNewTransientHostFile past the fault seam: the
// name made new, never opening what is there.
int createNamedNew(File& f, const std::string& hp) {
  int fd = ::open(hp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST) return kFileExists;
  return finishOpen(f, hp, fd);
}

}  // namespace

int createNewHostFile(File& f, const std::string& hp) {
  f.handle = kNoFile;
  f.path = hp;
  if (int err = takeFault(FileOperation::kCreate, hp)) return dosErrorFromOpen(err, hp.c_str());
  return createNamedNew(f, hp);
}

int createNewTransientHostFile(File& f, const std::string& hp) {
  f.handle = kNoFile;
  f.path = hp;
  if (int err = takeFault(FileOperation::kCreate, hp)) return dosErrorFromOpen(err, hp.c_str());
#ifdef O_TMPFILE
  // An unnamed file in the file's folder, named only by keepFile: a run that
  // is killed while it writes takes the file with it. Naming it goes through
  // /proc; without that, or on a file system without unnamed files, the file
  // is an ordinary new one.
  if (::access("/proc/self/fd", X_OK) == 0) {
    int fd = ::open(parentDirectory(hp).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0) {
      unnamedDescriptors().push_back(fd);
      return finishOpen(f, hp, fd);
    }
  }
#endif
  return createNamedNew(f, hp);
}

int keepFile(File& f) {
  if (!isOpen(f)) return kFileNotOpen;
  int fd = fdOf(f);
  std::vector<int>& unnamed = unnamedDescriptors();
  if (std::find(unnamed.begin(), unnamed.end(), fd) == unnamed.end()) return kOk;
  // Named new, never over a file or a link that took the name meanwhile.
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, f.path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    return dosErrorFromIo(errno, kWriteFault);
  }
  forget(unnamed, fd);
  return kOk;
}

int deleteHostFile(const std::string& hp) {
  if (int err = takeFault(FileOperation::kDelete, hp)) return dosErrorFromOpen(err, hp.c_str());
  if (::unlink(hp.c_str()) != 0) return dosErrorFromOpen(errno, hp.c_str());
  return kOk;
}

int deleteFileFollowingLinks(const std::string& hp) {
  std::string target = hp;
  if (char* real = ::realpath(hp.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  return deleteHostFile(target);
}

bool isFile(std::string_view dosPath) {
  struct stat st;
  return ::stat(hostPath(dosPath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int fileAgeSeconds(const std::string& hp, int64_t& seconds) {
  seconds = 0;
  struct stat st;
  if (::stat(hp.c_str(), &st) != 0) return dosErrorFromOpen(errno, hp.c_str());
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  seconds = static_cast<int64_t>(now.tv_sec) - static_cast<int64_t>(st.st_mtime);
  return kOk;
}

int fileWriteTime(const std::string& hp, int64_t& time) {
  time = 0;
  struct stat st;
  if (::stat(hp.c_str(), &st) != 0) return dosErrorFromOpen(errno, hp.c_str());
  time = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return kOk;
}

std::string linkTargetPath(const std::string& hp) {
  std::string path = hp;
  for (int hops = 0; hops < 40; ++hops) {  // as many as the kernel itself follows
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return path;
    std::string next(target.data(), static_cast<size_t>(n));
    if (next[0] != '/') {
      size_t slash = path.rfind('/');
      if (slash != std::string::npos) next = path.substr(0, slash + 1) + next;
    }
    path = next;
  }
  return path;
}

void takeOwnerAndMode(File& f, const std::string& model) {
  struct stat st;
  if (!isOpen(f) || ::stat(model.c_str(), &st) != 0) return;
  // Owner first: changing it may clear the set-id bits the mode then restores.
  // Without the right to give the file away, the group alone may still go.
  int owner = ::fchown(fdOf(f), st.st_uid, st.st_gid);
  if (owner != 0) owner = ::fchown(fdOf(f), static_cast<uid_t>(-1), st.st_gid);
  int mode = ::fchmod(fdOf(f), st.st_mode & 07777);
  (void)owner;  // what the process may not change stays as created
  (void)mode;
}

void closeAllFiles() {
  for (int fd : openDescriptors()) ::close(fd);
  openDescriptors().clear();
  unnamedDescriptors().clear();
}

}  // namespace host
