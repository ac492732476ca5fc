// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include <string>

namespace host {

// Sets up the process for the programs' failure rules; each program calls it
// first. On POSIX a file-size limit would otherwise kill the process in the
// middle of a write (SIGXFSZ), leaving half a reply, a lock or a temporary
// index behind; ignored, the write fails and is handled like a full disk.
void prepareProcess();

// The folder the program was started from, as `argv0` names it (the BBS
// starts its servers from its server folder), ending in its separator; where
// `argv0` names no folder, the folder of the running program file; "" when
// neither can be told.
std::string programFolder(const char* argv0);

// This process's number, as the system tells it (for names no other
// running program uses).
unsigned long processNumber();

}  // namespace host
