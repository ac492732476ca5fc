// SPDX-License-Identifier: GPL-2.0-or-later
// The console of the real hosts: the process's standard streams.
#include <cstdio>

#include "host/console.h"

namespace host {

void consoleOut(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void consoleErr(std::string_view text) {
  std::fflush(stdout);  // keep the order of the two streams when they share a terminal
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace host
