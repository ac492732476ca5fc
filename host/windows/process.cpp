// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/process.h"

#include <windows.h>

namespace host {

// Windows has no signal for a file-size limit: nothing to set up.
void prepareProcess() {}

// The program file's own folder: argv[0] is only what the caller typed.
std::string programFolder(const char*) {
  char buffer[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  if (n == 0 || n >= sizeof buffer) return std::string();
  std::string path(buffer, n);
  size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

unsigned long processNumber() { return ::GetCurrentProcessId(); }

}  // namespace host
