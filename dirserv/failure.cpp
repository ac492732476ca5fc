// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/failure.h"

#include <string>

#include "host/console.h"

namespace dirserv {

// Compatibility: the one-line report the sysops' scripts read.
std::string failureReport(const Failure& failure) {
  std::string line = host::format("DIRSERV: error %d (%s): %s", failure.code, host::dosErrorText(failure.code),
                                  host::shownOnOneLine(failure.file).c_str());
  if (!failure.detail.empty()) line += " " + failure.detail;
  return line + "\n";
}

}  // namespace dirserv
