// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Error numbers as the programs report them: the DOS codes the BBS world knows,
// whatever host the programs run on. 0 means success.
namespace host {

enum DosError : int {
  kOk = 0,
  kFileNotFound = 2,      // the file is missing, its folder exists
  kPathNotFound = 3,      // a folder of the path is missing
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kFileExists = 80,       // a file to be created new is there already
  kReadFault = 100,       // a read failed or came up short of a whole record
  kWriteFault = 101,      // a write failed or stored fewer bytes (a full disk)
  kFileNotOpen = 103,     // an operation on a file that failed to open
};

// Maps an errno value from opening or creating `hostPath` to a DOS number.
// A missing file is 2 when its folder exists and 3 when it does not. (Windows
// reports DOS numbers itself; there errno values come only from the fault seam.)
int dosErrorFromOpen(int err, const char* hostPath);
// Maps an errno value from an operation other than open (or one the fault
// seam injected, on every host) to a DOS number: the value's DOS meaning where
// it has one, else `fallback`, the operation's own fault number.
int dosErrorFromIo(int err, int fallback);

// What the programs' reports say of an error number ("file not found", ...).
const char* dosErrorText(int dosError);

}  // namespace host
