// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The server's two output files, the import file and fbb.wp, are opened for
// reading and writing and created when they are not there. The BBS writes to
// both as well, so the create makes the name new and never empties a file: one
// that another writer makes between the failed open and the create is opened
// as it stands, as if the first open had found it.
#include <string>

#include "host/file.h"

namespace dirserv {

struct OutputOpen {
  int openError = host::kOk;    // the open's result for a file that was there
  int createError = host::kOk;  // the create's, when it was not
  bool created = false;         // this run made the file
};

// Opens the file at `dosPath`, or creates it when the open finds no file
// (result 2). A name held by a link to a file not there yet creates the link's
// target, as creating through the name would.
OutputOpen openOutputFile(host::File& f, const std::string& dosPath);

}  // namespace dirserv
