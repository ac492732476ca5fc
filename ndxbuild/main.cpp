// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstring>

#include "about/about.h"
#include "host/console.h"
#include "host/process.h"
#include "ndxbuild/ndxbuild.h"

namespace {

constexpr const char* kHelp =
    "usage: ndxbuild <WP directory>\n"
    "  Reads <WP directory>\\WP.SYS, the BBS's WP database, and writes the sorted\n"
    "  callsign index <WP directory>\\WP_SYS.NDX beside it; the old index stays\n"
    "  until the new one is complete. Every line goes to standard output.\n"
    "  Exit status 1 for a complete run, 0 when it ended early (its lines say\n"
    "  why) or for the usage text, 255 when its block store could not start.\n"
    "  --help     this text\n"
    "  --version  the version and licence\n";

}  // namespace

int main(int argc, char** argv) {
  host::prepareProcess();
  // Compatibility: every first argument but these two free names is the WP
  // directory, as it has always been; no sysop's script passes these.
  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
    host::consoleOut(kHelp);
    host::exitProcess(0);
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    host::consoleOut(about::versionText("ndxbuild"));
    host::exitProcess(0);
  }
  host::exitProcess(ndxbuild::runNdxbuild(argc, argv));
}
