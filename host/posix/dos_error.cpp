// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/dos_error.h"

#include <cerrno>
#include <string>

#include "host/path.h"
#include "host/posix/folder_lookup.h"

namespace host {

int dosErrorFromOpen(int err, const char* hostPath) {
  switch (err) {
    case ENOENT:
      return isFolder(parentDirectory(hostPath)) ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
      return kWriteFault;
    default:  // EACCES, EPERM, EROFS, EISDIR, ETXTBSY and the rest
      return kAccessDenied;
  }
}

}  // namespace host
