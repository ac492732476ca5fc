#pragma once

namespace host {

// Sets up the process for the programs' failure rules; each program calls it
// first. On POSIX a file-size limit would otherwise kill the process in the
// middle of a write (SIGXFSZ), leaving half a reply, a lock or a temporary
// index behind; ignored, the write fails and is handled like a full disk.
void prepareProcess();

}  // namespace host
