// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/failure.h"

#include <string>

#include "host/console.h"

namespace dirserv {
namespace {

// The name comes from init.srv or the command line and may hold any byte;
// control bytes and DEL show as "?", so that the report stays one line.
std::string shownName(const std::string& file) {
  std::string shown = file;
  for (char& c : shown) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127) c = '?';
  }
  return shown;
}

}  // namespace

// Compatibility: the one-line report the sysops' scripts read.
std::string failureReport(const Failure& failure) {
  std::string line = host::format("DIRSERV: error %d (%s): %s", failure.code, host::dosErrorText(failure.code),
                                  shownName(failure.file).c_str());
  if (!failure.detail.empty()) line += " " + failure.detail;
  return line + "\n";
}

}  // namespace dirserv
