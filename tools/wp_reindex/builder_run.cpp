// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/wp_reindex/builder_run.h"

#include <string>
#include <string_view>

#include "host/child.h"

namespace wp_reindex {
namespace {

void takeOutput(void* context, const char* bytes, size_t n) {
  takeConsole(*static_cast<BuilderConsole*>(context), std::string_view(bytes, n));
}

}  // namespace

std::string builderPath() {
  std::string folder = host::ownProgramFolder();
  std::string beside = folder + host::programFileName("ndxbuild");
  if (!folder.empty() && host::isProgramFile(beside)) return beside;
  std::string installed = host::installedProgramPath("ndxbuild");
  return installed.empty() ? beside : installed;
}

int runBuilder(const std::string& program, const std::string& wpFolder, BuilderConsole& console, BuilderEnd& end) {
  host::ChildEnd childEnd;
  int failed = host::runChild(program, wpFolder, takeOutput, &console, childEnd);
  if (failed != 0) return failed;
  endConsole(console);
  end.exited = childEnd.exited;
  end.status = childEnd.status;
  return 0;
}

}  // namespace wp_reindex
