// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/bbs/output_file.h"

#include "host/dos_error.h"
#include "host/path.h"

namespace dirserv {
namespace {

// A file that appears and goes again between the looks is given this many
// rounds before its absence is reported as the open's.
constexpr int kCreateRounds = 3;

}  // namespace

OutputOpen openOutputFile(host::File& f, const std::string& dosPath) {
  OutputOpen result;
  result.openError = host::openFile(f, dosPath, host::Access::kReadWrite);
  for (int round = 0; result.openError == host::kFileNotFound && round < kCreateRounds; ++round) {
    int err = host::createNewHostFile(f, host::linkTargetPath(host::hostPath(dosPath)));
    if (err == host::kOk) {
      result.openError = host::kOk;
      result.created = true;
      return result;
    }
    if (err != host::kFileExists) {
      result.createError = err;
      return result;
    }
    result.openError = host::openFile(f, dosPath, host::Access::kReadWrite);
  }
  return result;
}

}  // namespace dirserv
