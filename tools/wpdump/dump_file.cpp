// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/ascii.h"
#include "tools/wpdump/dumps.h"
#include "tools/wpdump/output.h"
#include "tools/wpdump/wpdump.h"

namespace wpdump {
namespace {

Kind kindOfName(std::string_view name) {
  if (formats::equalIgnoringAsciiCase(name, "wp.sys")) return Kind::kDatabase;
  if (formats::equalIgnoringAsciiCase(name, "wp_sys.ndx")) return Kind::kIndex;
  if (formats::equalIgnoringAsciiCase(name, "fbb.wp")) return Kind::kUpdates;
  return Kind::kUnknown;
}

}  // namespace

Kind kindFromFileName(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  return kindOfName(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

Kind kindFromOption(std::string_view text) {
  if (text == "db") return Kind::kDatabase;
  if (text == "index") return Kind::kIndex;
  if (text == "update") return Kind::kUpdates;
  return kindOfName(text);
}

std::string runName(int run) {
  if (run == 0) return "0";
  if (run >= 1 && run <= 26) return std::string(1, static_cast<char>('A' + run - 1));
  return "-";
}

void startSummary(const Options& options, Output& output) {
  if (!options.csv && !options.summaryOnly) putOut(output, "\n");
}

void putSummary(const Options& options, Output& output, std::string_view line) {
  std::string text(line);
  text += '\n';
  if (options.csv) {
    putErr(output, text);
  } else {
    putOut(output, text);
  }
}

std::string countWithFirst(int64_t count, const std::string& first) {
  std::string s = std::to_string(count);
  if (count > 0) s += " (first: " + first + ")";
  return s;
}

int dumpFile(const std::string& path, const Options& options, Output& output) {
  Kind kind = options.kind != Kind::kUnknown ? options.kind : kindFromFileName(path);
  if (kind == Kind::kUnknown) {
    putErr(output, "wpdump: cannot tell what " + path +
                       " is from its name; name it wp.sys, wp_sys.ndx or fbb.wp, or give --kind\n");
    flushOutput(output);
    return kExitBadInput;
  }
  if (!options.dbPath.empty() && kind != Kind::kIndex) {
    putErr(output, "wpdump: --db checks an index against its database; " + path + " is no index\n");
    flushOutput(output);
    return kExitBadInput;
  }
  RecordFile file;
  if (!openRecordFile(file, path, output)) {
    flushOutput(output);
    return kExitBadInput;
  }
  int status = kind == Kind::kDatabase ? dumpDatabase(file, options, output)
               : kind == Kind::kIndex  ? dumpIndex(file, options, output)
                                       : dumpUpdates(file, options, output);
  flushOutput(output);
  return status;
}

}  // namespace wpdump
