// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/process.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

namespace host {

void prepareProcess() { std::signal(SIGXFSZ, SIG_IGN); }

std::string programFolder(const char* argv0) {
  std::string path = argv0 != nullptr ? argv0 : "";
  if (path.find('/') == std::string::npos) {
    // Found through PATH: the file itself, links resolved.
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    path = n > 0 && static_cast<size_t>(n) < sizeof buffer ? std::string(buffer, static_cast<size_t>(n)) : "";
  }
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

unsigned long processNumber() { return static_cast<unsigned long>(::getpid()); }

}  // namespace host
