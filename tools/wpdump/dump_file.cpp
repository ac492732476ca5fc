#include "tools/wpdump/dumps.h"
#include "tools/wpdump/output.h"
#include "tools/wpdump/wpdump.h"

namespace wpdump {
namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

Kind kindOfName(std::string_view name) {
  if (sameIgnoringCase(name, "wp.sys")) return Kind::kDatabase;
  if (sameIgnoringCase(name, "wp_sys.ndx")) return Kind::kIndex;
  if (sameIgnoringCase(name, "fbb.wp")) return Kind::kUpdates;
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

int runOf(unsigned char firstByte) {
  if (static_cast<signed char>(firstByte) <= '9') return 0;
  if (firstByte >= 'a' && firstByte <= 'z') firstByte = static_cast<unsigned char>(firstByte - 32);
  if (firstByte >= 'A' && firstByte <= 'Z') return firstByte - 'A' + 1;
  return -1;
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
