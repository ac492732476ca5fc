// SPDX-License-Identifier: GPL-2.0-or-later
// The memory host's console: kept as text, for the harness to look at.
#include "host/console.h"
#include "host/memory/memory_host.h"

namespace host {
namespace {

std::string& outText() {
  static auto* text = new std::string;
  return *text;
}

std::string& errText() {
  static auto* text = new std::string;
  return *text;
}

// Past this much the builder's progress lines are not kept.
constexpr size_t kKept = size_t{1} << 20;

void keep(std::string& text, std::string_view more) {
  if (text.size() < kKept) text.append(more.substr(0, kKept - text.size()));
}

}  // namespace

void consoleOut(std::string_view text) { keep(outText(), text); }
void consoleErr(std::string_view text) { keep(errText(), text); }

namespace memory {

void clearConsole() {
  outText().clear();
  errText().clear();
}

const std::string& consoleOutput() { return outText(); }
const std::string& consoleErrors() { return errText(); }

}  // namespace memory
}  // namespace host
