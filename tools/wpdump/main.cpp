// SPDX-License-Identifier: GPL-2.0-or-later
// wpdump [--kind KIND] [--db WP.SYS] [--layout 194|202] [--csv] [--summary] FILE
#include <string>
#include <string_view>

#include "about/about.h"
#include "host/console.h"
#include "tools/wpdump/output.h"
#include "tools/wpdump/wpdump.h"

namespace {

constexpr const char* kUsage =
    "usage: wpdump [--kind KIND] [--db WP.SYS] [--layout 194|202] [--csv] [--summary] FILE\n"
    "  Shows a WP file one record a line, then a summary. The kind comes from the\n"
    "  file's name (wp.sys, wp_sys.ndx, fbb.wp, any case) or from --kind, which\n"
    "  takes those names or db, index, update.\n"
    "  --db WP.SYS  check an index against its database (a stale index names\n"
    "               records past its end, or records with another callsign)\n"
    "  --layout 194|202  read wp.sys (and fbb.wp) as records of 194 bytes (108 in\n"
    "               fbb.wp, 32-bit times) or 202 (112, 64-bit times); without it the\n"
    "               layout is told from the first records, as the programs tell it\n"
    "  --csv        records as CSV with a header; the summary goes to standard error\n"
    "  --summary    the summary only\n"
    "  --help, --version  this text, or the version and licence\n"
    "  Exit status: 0 nothing wrong found, 1 the summary names problems,\n"
    "  2 bad arguments or a file that cannot be read.\n";

int usageError(const std::string& why) {
  host::consoleErr("wpdump: " + why + "\n" + kUsage);
  return wpdump::kExitBadInput;
}

}  // namespace

int main(int argc, char** argv) {
  wpdump::Options options;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      host::consoleOut(kUsage);
      host::exitProcess(wpdump::kExitClean);
    } else if (a == "--version") {
      host::consoleOut(about::versionText("wpdump"));
      host::exitProcess(wpdump::kExitClean);
    } else if (a == "--csv") {
      options.csv = true;
    } else if (a == "--summary") {
      options.summaryOnly = true;
    } else if (a == "--kind" || a == "--db" || a == "--layout") {
      if (i + 1 >= argc) host::exitProcess(usageError(std::string(a) + " needs a value"));
      std::string value = argv[++i];
      if (a == "--db") {
        options.dbPath = value;
      } else if (a == "--layout") {
        if (value != "194" && value != "202") host::exitProcess(usageError("--layout takes 194 or 202"));
        options.layout = std::stoi(value);
      } else if ((options.kind = wpdump::kindFromOption(value)) == wpdump::Kind::kUnknown) {
        host::exitProcess(usageError("unknown kind \"" + value + "\""));
      }
    } else if (a.size() > 1 && a[0] == '-') {
      host::exitProcess(usageError("unknown option " + std::string(a)));
    } else if (path.empty()) {
      path = a;
    } else {
      host::exitProcess(usageError("one file at a time"));
    }
  }
  if (path.empty()) host::exitProcess(usageError("no file given"));
  wpdump::Output output;
  output.toConsole = true;
  host::exitProcess(wpdump::dumpFile(path, options, output));
}
