// SPDX-License-Identifier: GPL-2.0-or-later
// wp-reindex [data folder | WP folder]: rebuilds the BBS's callsign index with ndxbuild.
#include <chrono>
#include <cstring>
#include <string>

#include "about/about.h"
#include "formats/bbs_profile.h"
#include "host/console.h"
#include "host/environment.h"
#include "host/child.h"
#include "host/process.h"
#include "tools/wp_reindex/builder_run.h"
#include "tools/wp_reindex/reindex.h"
#include "tools/wp_reindex/wp_folder.h"

namespace {

constexpr const char* kUsage =
    "usage: wp-reindex [data folder]\n"
    "  runs ndxbuild on <data folder>/wp, or on the folder given when it holds\n"
    "  wp.sys; by default on the WP folder the server finds (the data folder of\n"
    "  fbb.conf: $FBBCONF, else /etc/ax25/fbb/fbb.conf; on Windows line 5 of\n"
    "  init.srv, else of \\fbb\\init.srv, and WP); exit status 0 for a complete\n"
    "  run, 1 when the index was not rebuilt, 2 when it could not start\n"
    "  --help, --version  this text, or the version and licence\n";

}  // namespace

int main(int argc, char** argv) {
  host::prepareProcess();
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    host::consoleOut(kUsage);
    host::exitProcess(wp_reindex::kComplete);
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    host::consoleOut(about::versionText("wp-reindex"));
    host::exitProcess(wp_reindex::kComplete);
  }
  if (argc > 2 || (argc == 2 && (argv[1][0] == '-' || argv[1][0] == '\0'))) {
    host::consoleErr(kUsage);
    host::exitProcess(wp_reindex::kCannotStart);
  }

  const formats::BbsProfile& bbs = formats::ownBbsProfile();
  std::string wpFolder;
  if (argc == 2) {
    wpFolder = wp_reindex::wpFolderOfArgument(argv[1], bbs);
  } else {
    std::string failureLine;
    wpFolder = wp_reindex::wpFolderOfBbs(bbs, host::environmentValue(formats::kFbbConfVariable), failureLine);
    if (wpFolder.empty()) {
      host::consoleErr(failureLine);
      host::exitProcess(wp_reindex::kCannotStart);
    }
  }

  std::string program = wp_reindex::builderPath();
  wp_reindex::BuilderConsole console;
  wp_reindex::BuilderEnd end;
  auto started = std::chrono::steady_clock::now();
  int failed = wp_reindex::runBuilder(program, wpFolder, console, end);
  if (failed != 0) {
    host::consoleErr(host::format("wp-reindex: cannot start %s: %s\n", host::shownOnOneLine(program).c_str(),
                                  host::startErrorText(failed).c_str()));
    host::exitProcess(wp_reindex::kCannotStart);
  }
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  wp_reindex::Summary summary = wp_reindex::summarize(wpFolder, end, console, took.count());
  if (summary.toError) {
    host::consoleErr(summary.line);
  } else {
    host::consoleOut(summary.line);
  }
  host::exitProcess(summary.status);
}
