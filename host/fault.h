// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Test seam: makes the Nth file operation of the process fail as if the host had
// reported the given errno. The programs never arm it; tests do, in the process
// that runs the program's code (usually a forked child).
#include <string>
#include <vector>

namespace host {

// Arms the fault: operation number `n` (counted from 1) fails with `err`.
// n = 0 disarms. The count restarts at 0.
void injectFault(long n, int err);
// Number of file operations since the count last restarted.
long fileOperationCount();

// What each counted operation was, so that a test that fails operation N can
// tell which failure it has to expect.
enum class FileOperation { kOpen, kCreate, kRead, kWrite, kSize, kTruncate, kClose, kRename, kDelete };
struct RecordedOperation {
  FileOperation kind;
  std::string path;  // the host path the operation was on
};
// Starts keeping an empty record of the operations (or stops, and drops it).
void recordOperations(bool on);
const std::vector<RecordedOperation>& recordedOperations();

// Called by every counted operation before it runs, with its kind and host
// path, so that a test can change the files between two operations as another
// writer would. Null: none. The hook must not use this layer's file calls.
using OperationHook = void (*)(FileOperation kind, const std::string& hostPath);
void setOperationHook(OperationHook hook);

// Called by every file operation: returns the errno to fail with, or 0.
int takeFault(FileOperation kind, const std::string& hostPath);

}  // namespace host
