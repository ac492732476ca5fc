// SPDX-License-Identifier: GPL-2.0-or-later
#include <cerrno>

#include "host/dos_error.h"

namespace host {

int dosErrorFromIo(int err, int fallback) {
  switch (err) {
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
      return kAccessDenied;
    case ENOSPC:
#ifdef EDQUOT  // not every C library has quotas
    case EDQUOT:
#endif
      return kWriteFault;
    case EBADF:
      return kFileNotOpen;
    default:
      return fallback;
  }
}

}  // namespace host
