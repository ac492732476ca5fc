#pragma once
// Test seam: makes the Nth file operation of the process fail as if the host had
// reported the given errno. The programs never arm it; tests do, in the process
// that runs the program's code (usually a forked child).
namespace host {

// Arms the fault: operation number `n` (counted from 1) fails with `err`.
// n = 0 disarms. The count restarts at 0.
void injectFault(long n, int err);
// Number of file operations since the count last restarted.
long fileOperationCount();

// Called by every file operation: returns the errno to fail with, or 0.
int takeFault();

}  // namespace host
