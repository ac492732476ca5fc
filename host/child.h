// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Starting another program and taking in its console: started by its file's
// path, never through a shell or a search of PATH, so that nothing from
// outside changes which program runs or what it is handed.
#include <cstddef>
#include <string>

namespace host {

// The folder of the running program's own file as the system names it (not
// argv[0], which the caller chooses), ending in its separator; "" when the
// system cannot tell.
std::string ownProgramFolder();

// The file name of a program on this host: the name itself on POSIX, the
// name with ".exe" on Windows.
std::string programFileName(const std::string& name);

// Whether the file at the host path is there and may be started.
bool isProgramFile(const std::string& hostPath);

// Where this host keeps the programs its packages install, for one not found
// beside the program that starts it: /usr/bin/<name> on POSIX; "" on
// Windows, where programs go beside each other.
std::string installedProgramPath(const std::string& name);

// What the child's standard output and error brought, in the order it came.
using ChildOutput = void (*)(void* context, const char* bytes, size_t n);

struct ChildEnd {
  bool exited = false;  // false: a signal ended it (POSIX)
  int status = 0;       // its exit status, or the signal's number
};

// Runs the program at `program` with the one argument `argument`, its
// standard input empty, its standard output and error both handed to
// `output` as they come, and waits for its end. 0, or the system's error
// number for a start that failed (errno on POSIX, the Win32 error on Windows).
int runChild(const std::string& program, const std::string& argument, ChildOutput output, void* context,
             ChildEnd& end);

// What such an error number says: the C library's text on POSIX ("No such
// file or directory"), "error 2 (file not found)" on Windows.
std::string startErrorText(int error);

}  // namespace host
