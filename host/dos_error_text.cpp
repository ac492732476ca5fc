// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/dos_error.h"

namespace host {

const char* dosErrorText(int dosError) {
  switch (dosError) {
    case kFileNotFound: return "file not found";
    case kPathNotFound: return "path not found";
    case kTooManyOpenFiles: return "too many open files";
    case kAccessDenied: return "access denied";
    case kReadFault: return "failed read";
    case kWriteFault: return "failed write";
    case kFileNotOpen: return "file not open";
    default: return "file error";
  }
}

}  // namespace host
