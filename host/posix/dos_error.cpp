#include "host/dos_error.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "host/path.h"

namespace host {

int dosErrorFromOpen(int err, const char* hostPath) {
  switch (err) {
    case ENOENT: {
      struct stat st;
      std::string dir = parentDirectory(hostPath);
      bool folderThere = ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      return folderThere ? kFileNotFound : kPathNotFound;
    }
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
