// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace host {
namespace {
ExitHook exitHook = nullptr;
}  // namespace

std::string format(const char* fmt, ...) {
  char small[512];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(small, sizeof small, fmt, ap);
  va_end(ap);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  va_start(ap, fmt);
  std::vsnprintf(big.data(), big.size(), fmt, ap);
  va_end(ap);
  big.resize(static_cast<size_t>(n));
  return big;
}

std::string shownOnOneLine(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127) c = '?';
  }
  return shown;
}

void exitProcess(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  if (exitHook != nullptr) exitHook(status);
  std::exit(status);
}

void setExitHook(ExitHook hook) { exitHook = hook; }

}  // namespace host
