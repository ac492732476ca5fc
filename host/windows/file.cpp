// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/file.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "host/dos_error.h"
#include "host/fault.h"
#include "host/path.h"
#include "host/windows/system_error.h"

namespace host {
namespace {

// Every handle this layer holds open, for closeAllFiles. Never freed, so that
// it outlives any file closed at exit.
std::vector<FileHandle>& openHandles() {
  static std::vector<FileHandle>* handles = new std::vector<FileHandle>;
  return *handles;
}

HANDLE handleOf(const File& f) { return reinterpret_cast<HANDLE>(f.handle); }

// How long a replace waits for another program to close the file it replaces.
constexpr int kRenameTries = 50;
constexpr DWORD kRenameRetryMilliseconds = 100;

// The wide form of a path the BBS wrote in the ANSI code page, as the ANSI
// functions would take it; a path too long for those gets the "\\?\" form
// of its full path, which is not limited to MAX_PATH (the builder's
// temporary index is four characters longer than the longest index path).
std::wstring widePath(const std::string& hp) {
  auto widen = [](const std::string& text) {
    int n = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), w.data(), n);
    return w;
  };
  std::wstring w = widen(hp);
  // "/" separates as "\" does; Windows takes either, but Wine reads a path
  // that begins with "/" and has no "\" as one of its host's.
  for (wchar_t& c : w) {
    if (c == L'/') c = L'\\';
  }
  if (w.size() < MAX_PATH - 12 || w.rfind(L"\\\\?\\", 0) == 0) return w;
  DWORD n = ::GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return w;
  std::wstring full(n, L'\0');
  n = ::GetFullPathNameW(w.c_str(), n, full.data(), nullptr);
  full.resize(n);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// Another program may read or write the BBS's files while we have them open
// (the BBS reads the import file and fbb.wp), and the index may be replaced
// while a server reads it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Reads and writes go in pieces a DWORD can count.
constexpr size_t kMaxTransfer = size_t{1} << 30;

int lastError(int fallback) { return dosErrorFromSystem(::GetLastError(), fallback); }

// Opens without the fault seam: 0 with the handle, or the DOS number.
int openRaw(const std::string& hp, DWORD access, DWORD disposition, DWORD flags, HANDLE& h) {
  h = ::CreateFileW(widePath(hp).c_str(), access, kShareAll, nullptr, disposition, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return lastError(kAccessDenied);
  // Only a file on disk is a file to DOS: a device name (CON, NUL, COM1) opens
  // something we could wait on for ever.
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    ::CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
    return kAccessDenied;
  }
  return kOk;
}

int openWith(File& f, const std::string& hp, DWORD access, DWORD disposition, DWORD flags, FileOperation kind) {
  f.handle = kNoFile;
  f.path = hp;
  if (int err = takeFault(kind, hp)) return dosErrorFromOpen(err, hp.c_str());
  HANDLE h;
  if (int err = openRaw(hp, access, disposition, flags, h)) return err;
  f.handle = reinterpret_cast<FileHandle>(h);
  openHandles().push_back(f.handle);
  return kOk;
}

DWORD accessFor(Access access) {
  return access == Access::kRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
}

bool position(HANDLE h, int64_t offset, DWORD method, int64_t* now) {
  LARGE_INTEGER to;
  to.QuadPart = offset;
  LARGE_INTEGER at;
  if (!::SetFilePointerEx(h, to, &at, method)) return false;
  if (now != nullptr) *now = at.QuadPart;
  return true;
}

// Reads at the file's position until n bytes came or the file ended.
int readHere(HANDLE h, void* dst, size_t n, size_t& got) {
  char* p = static_cast<char*>(dst);
  while (got < n) {
    DWORD piece = static_cast<DWORD>(std::min(n - got, kMaxTransfer));
    DWORD r = 0;
    if (!::ReadFile(h, p + got, piece, &r, nullptr)) {
      DWORD code = ::GetLastError();
      if (code == ERROR_HANDLE_EOF) break;
      return dosErrorFromSystem(code, kReadFault);
    }
    if (r == 0) break;
    got += r;
  }
  return kOk;
}

int writeHere(HANDLE h, const void* src, size_t n) {
  const char* p = static_cast<const char*>(src);
  size_t done = 0;
  while (done < n) {
    DWORD piece = static_cast<DWORD>(std::min(n - done, kMaxTransfer));
    DWORD w = 0;
    if (!::WriteFile(h, p + done, piece, &w, nullptr)) return lastError(kWriteFault);
    if (w == 0) return kWriteFault;
    done += w;
  }
  return kOk;
}

}  // namespace

int openHostFile(File& f, const std::string& hp, Access access) {
  return openWith(f, hp, accessFor(access), OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, FileOperation::kOpen);
}

int openFile(File& f, std::string_view dosPath, Access access) { return openHostFile(f, hostPath(dosPath), access); }

int createHostFile(File& f, const std::string& hp) {
  return openWith(f, hp, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, FileOperation::kCreate);
}

int createFile(File& f, std::string_view dosPath) { return createHostFile(f, hostPath(dosPath)); }

int createScratchFile(File& f, const std::string& folder, const std::string& stem, const std::string& extension) {
  // "C:" names the drive's current folder, as a folder ending in a separator names itself.
  bool bare = folder.empty() || folder.back() == ':' || folder.back() == '\\' || folder.back() == '/';
  std::string hp = folder + (bare ? "" : "\\") + stem + "." + std::to_string(::GetCurrentProcessId()) + extension;
  // Windows removes the file when its last handle closes, also when the
  // process is killed.
  return openWith(f, hp, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS,
                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, FileOperation::kCreate);
}

int reopenForReading(File& f, File& other) {
  other.handle = kNoFile;
  other.path = f.path;
  if (!isOpen(f)) return kFileNotOpen;
  if (int err = takeFault(FileOperation::kOpen, f.path)) return dosErrorFromOpen(err, f.path.c_str());
  // A handle of its own, with its own position: readAt moves the position
  // for its read, which a handle shared between threads would mix up.
  HANDLE h = ::ReOpenFile(handleOf(f), GENERIC_READ, kShareAll, 0);
  if (h == INVALID_HANDLE_VALUE) return lastError(kReadFault);
  other.handle = reinterpret_cast<FileHandle>(h);
  openHandles().push_back(other.handle);
  return kOk;
}

// A positioned read or write leaves the file's position where it was, as
// sequential reads and writes on the same file expect.
int readAt(File& f, int64_t offset, void* dst, size_t n, size_t& got) {
  got = 0;
  if (!isOpen(f)) return kFileNotOpen;
  if (int err = takeFault(FileOperation::kRead, f.path)) return dosErrorFromIo(err, kReadFault);
  HANDLE h = handleOf(f);
  int64_t saved = 0;
  if (!position(h, 0, FILE_CURRENT, &saved) || !position(h, offset, FILE_BEGIN, nullptr)) {
    return lastError(kReadFault);
  }
  int err = readHere(h, dst, n, got);
  if (!position(h, saved, FILE_BEGIN, nullptr) && err == kOk) err = lastError(kReadFault);
  return err;
}

int readNext(File& f, void* dst, size_t n, size_t& got) {
  got = 0;
  if (!isOpen(f)) return kFileNotOpen;
  if (int err = takeFault(FileOperation::kRead, f.path)) return dosErrorFromIo(err, kReadFault);
  return readHere(handleOf(f), dst, n, got);
}

int writeAt(File& f, int64_t offset, const void* src, size_t n) {
  if (!isOpen(f)) return kFileNotOpen;
  if (int err = takeFault(FileOperation::kWrite, f.path)) return dosErrorFromIo(err, kWriteFault);
  HANDLE h = handleOf(f);
  int64_t saved = 0;
  if (!position(h, 0, FILE_CURRENT, &saved) || !position(h, offset, FILE_BEGIN, nullptr)) {
    return lastError(kWriteFault);
  }
  int err = writeHere(h, src, n);
  if (!position(h, saved, FILE_BEGIN, nullptr) && err == kOk) err = lastError(kWriteFault);
  return err;
}

int writeNext(File& f, const void* src, size_t n) {
  if (!isOpen(f)) return kFileNotOpen;
  if (int err = takeFault(FileOperation::kWrite, f.path)) return dosErrorFromIo(err, kWriteFault);
  return writeHere(handleOf(f), src, n);
}

int fileSize(File& f, int64_t& size) {
  size = 0;
  if (!isOpen(f)) return kFileNotOpen;
  if (int err = takeFault(FileOperation::kSize, f.path)) return dosErrorFromIo(err, kReadFault);
  LARGE_INTEGER s;
  if (!::GetFileSizeEx(handleOf(f), &s)) return lastError(kReadFault);
  size = s.QuadPart;
  return kOk;
}

int truncateFile(File& f, int64_t size) {
  if (!isOpen(f)) return kFileNotOpen;
  if (int err = takeFault(FileOperation::kTruncate, f.path)) return dosErrorFromIo(err, kWriteFault);
  HANDLE h = handleOf(f);
  int64_t saved = 0;
  if (!position(h, 0, FILE_CURRENT, &saved) || !position(h, size, FILE_BEGIN, nullptr) || !::SetEndOfFile(h)) {
    return lastError(kWriteFault);
  }
  if (!position(h, saved, FILE_BEGIN, nullptr)) return lastError(kWriteFault);
  return kOk;
}

int closeFile(File& f) {
  if (!isOpen(f)) return kFileNotOpen;
  FileHandle handle = f.handle;
  f.handle = kNoFile;
  std::vector<FileHandle>& handles = openHandles();
  auto held = std::find(handles.begin(), handles.end(), handle);
  if (held != handles.end()) handles.erase(held);
  int err = takeFault(FileOperation::kClose, f.path);
  if (!::CloseHandle(reinterpret_cast<HANDLE>(handle)) && err == 0) return lastError(kWriteFault);
  return err ? dosErrorFromIo(err, kWriteFault) : kOk;
}

void releaseFile(File& f) {
  if (!isOpen(f)) return;
  FileHandle handle = f.handle;
  f.handle = kNoFile;
  std::vector<FileHandle>& handles = openHandles();
  auto held = std::find(handles.begin(), handles.end(), handle);
  if (held != handles.end()) handles.erase(held);
  ::CloseHandle(reinterpret_cast<HANDLE>(handle));
}

int renameHostFile(const std::string& from, const std::string& to) {
  if (int err = takeFault(FileOperation::kRename, to)) return dosErrorFromOpen(err, to.c_str());
  // A file replaced keeps the spelling it has (the file system matched the
  // name without regard to case): one look-up of that name, no folder scan.
  std::wstring target = widePath(to);
  WIN32_FIND_DATAW found;
  HANDLE h = ::FindFirstFileW(target.c_str(), &found);
  if (h != INVALID_HANDLE_VALUE) {
    ::FindClose(h);
    size_t cut = target.find_last_of(L"\\/");
    target = (cut == std::wstring::npos ? std::wstring() : target.substr(0, cut + 1)) + found.cFileName;
  }
  // One step that either leaves the old file or puts the new one in its
  // place, written through before it returns. A file another program has
  // open cannot be replaced, even when it shares it for deletion: a server
  // reads the index for the moment of a query, so a few tries outlast it.
  for (int tries = 1;; ++tries) {
    if (::MoveFileExW(widePath(from).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return kOk;
    }
    DWORD code = ::GetLastError();
    if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || tries == kRenameTries) {
      return dosErrorFromSystem(code, kAccessDenied);
    }
    ::Sleep(kRenameRetryMilliseconds);
  }
}

void removeHostFileQuietly(const std::string& hp) { ::DeleteFileW(widePath(hp).c_str()); }

// For the index's replacing (declared in host/file.h with it). Windows
// replaces a link by rename like a file, and a new file takes its folder's
// permissions: the path itself, and nothing to copy.
std::string linkTargetPath(const std::string& hp) { return hp; }

void takeOwnerAndMode(File& /*f*/, const std::string& /*model*/) {}

int createNewFile(File& f, std::string_view dosPath) { return createNewHostFile(f, hostPath(dosPath)); }

int createNewHostFile(File& f, const std::string& hp) {
  f.handle = kNoFile;
  f.path = hp;
  if (int err = takeFault(FileOperation::kCreate, hp)) return dosErrorFromOpen(err, hp.c_str());
  HANDLE h;
  int err = openRaw(hp, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, h);
  if (err == kFileExists) {
    // Named in reports as it is spelled on disk.
    WIN32_FIND_DATAA found;
    HANDLE there = ::FindFirstFileA(hp.c_str(), &found);
    if (there != INVALID_HANDLE_VALUE) {
      ::FindClose(there);
      size_t cut = hp.find_last_of("\\/");
      f.path = (cut == std::string::npos ? std::string() : hp.substr(0, cut + 1)) + found.cFileName;
    }
  }
  if (err != kOk) return err;
  f.handle = reinterpret_cast<FileHandle>(h);
  openHandles().push_back(f.handle);
  return kOk;
}

int createNewTransientHostFile(File& f, const std::string& hp) {
  f.handle = kNoFile;
  f.path = hp;
  if (int err = takeFault(FileOperation::kCreate, hp)) return dosErrorFromOpen(err, hp.c_str());
  HANDLE h;
  if (int err = openRaw(hp, GENERIC_READ | GENERIC_WRITE | DELETE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, h)) return err;
  // Deleted when its last handle closes, also when the process is killed; a
  // file system that cannot mark it so keeps it as an ordinary file.
  FILE_DISPOSITION_INFO dispose{TRUE};
  ::SetFileInformationByHandle(h, FileDispositionInfo, &dispose, sizeof dispose);
  f.handle = reinterpret_cast<FileHandle>(h);
  openHandles().push_back(f.handle);
  return kOk;
}

int keepFile(File& f) {
  if (!isOpen(f)) return kFileNotOpen;
  FILE_DISPOSITION_INFO keep{FALSE};
  if (!::SetFileInformationByHandle(handleOf(f), FileDispositionInfo, &keep, sizeof keep)) {
    return lastError(kWriteFault);
  }
  return kOk;
}

int deleteHostFile(const std::string& hp) {
  if (int err = takeFault(FileOperation::kDelete, hp)) return dosErrorFromOpen(err, hp.c_str());
  if (!::DeleteFileW(widePath(hp).c_str())) return lastError(kAccessDenied);
  return kOk;
}

// The path itself: links in BBS folders are a POSIX matter.
int deleteFileFollowingLinks(const std::string& hp) { return deleteHostFile(hp); }

bool isFile(std::string_view dosPath) {
  DWORD attributes = ::GetFileAttributesW(widePath(hostPath(dosPath)).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int fileAgeSeconds(const std::string& hp, int64_t& seconds) {
  seconds = 0;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(widePath(hp).c_str(), GetFileExInfoStandard, &data)) return lastError(kAccessDenied);
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  auto ticks = [](const FILETIME& t) {  // 100 ns since 1601
    return static_cast<int64_t>((uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime);
  };
  seconds = (ticks(now) - ticks(data.ftLastWriteTime)) / 10000000;
  return kOk;
}

int fileWriteTime(const std::string& hp, int64_t& time) {
  time = 0;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(widePath(hp).c_str(), GetFileExInfoStandard, &data)) return lastError(kAccessDenied);
  time = static_cast<int64_t>((uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime);
  return kOk;
}

void closeAllFiles() {
  for (FileHandle h : openHandles()) ::CloseHandle(reinterpret_cast<HANDLE>(h));
  openHandles().clear();
}

}  // namespace host
