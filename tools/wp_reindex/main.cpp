// SPDX-License-Identifier: GPL-2.0-or-later
// wp-reindex [data folder]: rebuilds the BBS's callsign index with ndxbuild.
#include <chrono>
#include <cstring>
#include <string>

#include "about/about.h"
#include "dirserv/bbs_conf.h"
#include "formats/bbs_profile.h"
#include "host/console.h"
#include "host/dos_error.h"
#include "host/environment.h"
#include "host/process.h"
#include "tools/wp_reindex/builder_run.h"
#include "tools/wp_reindex/reindex.h"

namespace {

constexpr const char* kUsage =
    "usage: wp-reindex [data folder]\n"
    "  runs ndxbuild on <data folder>/wp, by default the data folder of the BBS's\n"
    "  fbb.conf ($FBBCONF, else /etc/ax25/fbb/fbb.conf); exit status 0 for a\n"
    "  complete run, 1 when the index was not rebuilt, 2 when it could not start\n"
    "  --help, --version  this text, or the version and licence\n";

}  // namespace

int main(int argc, char** argv) {
  using wp_reindex::shown;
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

  std::string data;
  if (argc == 2) {
    data = argv[1];
  } else {
    // The server's own reading of fbb.conf, so that both find the same folder.
    const formats::BbsProfile& bbs = formats::kLinuxBbs;
    std::string confPath = formats::fbbConfPath(bbs, host::environmentValue(formats::kFbbConfVariable));
    dirserv::BbsConf conf;
    int error = dirserv::readBbsConf(confPath, bbs, conf);
    if (error != 0) {
      host::consoleErr(host::format("wp-reindex: cannot read %s: error %d (%s)\n", shown(confPath).c_str(), error,
                                    host::dosErrorText(error)));
      host::exitProcess(wp_reindex::kCannotStart);
    }
    data = conf.data;
  }
  std::string wpFolder = wp_reindex::wpFolderOf(data);

  std::string program = wp_reindex::builderPath();
  wp_reindex::BuilderConsole console;
  wp_reindex::BuilderEnd end;
  auto started = std::chrono::steady_clock::now();
  int failed = wp_reindex::runBuilder(program, wpFolder, console, end);
  if (failed != 0) {
    host::consoleErr(host::format("wp-reindex: cannot start %s: %s\n", program.c_str(), std::strerror(failed)));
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
