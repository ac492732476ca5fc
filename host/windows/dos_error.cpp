// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/dos_error.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cerrno>
#include <string>

#include "host/path.h"
#include "host/windows/system_error.h"

namespace host {

bool folderExists(const std::string& hostFolder) {
  std::string folder = hostFolder.empty() ? "." : hostFolder;
  for (char& c : folder) {
    if (c == '/') c = '\\';  // as the files themselves are opened
  }
  DWORD a = ::GetFileAttributesA(folder.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int dosErrorFromSystem(unsigned long code, int fallback) {
  switch (code) {
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return kWriteFault;
    case ERROR_INVALID_NAME:          // a character no name may hold
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return static_cast<int>(code);
    case ERROR_DIRECTORY:
      return kPathNotFound;
    default:
      break;
  }
  if (code > 0 && code < 100) return static_cast<int>(code);
  return fallback;
}

// The errno values come from the fault seam, which tests arm in the terms
// of the C library on every host.
int dosErrorFromOpen(int err, const char* hostPath) {
  switch (err) {
    case ENOENT:
      return folderExists(parentDirectory(hostPath)) ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case ENOSPC:
      return kWriteFault;
    default:
      return kAccessDenied;
  }
}

}  // namespace host
