#include "dirserv/config.h"

#include <string>

#include "dirserv/failure.h"
#include "dirserv/server.h"
#include "host/bbs_host.h"
#include "host/console.h"
#include "host/dos_error.h"
#include "host/speaker.h"
#include "host/text_file.h"

namespace dirserv {
namespace {

constexpr const char* kLocalConfig = "init.srv";
constexpr const char* kRootConfig = "\\fbb\\init.srv";
constexpr int kCallsignLine = 1;
constexpr int kDirectoryLine = 5;
constexpr int kImportLine = 14;

[[noreturn]] void soundAlarmAndEnd() {
  host::speakerTone(220, 200);
  host::speakerTone(110, 400);
  host::speakerSilence();
  host::exitProcess(0);
}

const char* lineName(int n) {
  switch (n) {
    case kCallsignLine: return "the BBS callsign";
    case kDirectoryLine: return "the system folder";
    case kImportLine: return "the import file";
    default: return "a configuration line";
  }
}

// Reads on to the next configuration line; stops the run when the file ends first.
std::string nextConfigurationLine(host::TextFile& file, const std::string& name, int number) {
  std::string line;
  for (;;) {
    bool atEnd = false;
    check(host::textAtEnd(file, atEnd), name);
    if (atEnd) {
      stopOnShortConfiguration(name, host::format("(ends before configuration line %d, %s)", number, lineName(number)));
    }
    check(host::readLine(file, line), name);
    if (!line.empty() && line[0] != '#') return line;
  }
}

// fbb.conf: "keyword = value" lines, "#" comments. Keys are matched without
// regard to case and a later line wins over an earlier one, as the BBS's own
// configuration tool shows them.
struct BbsConfKey {
  const char* key;
  std::string value;
  bool seen = false;
};

std::string trimmed(const std::string& text) {
  size_t from = text.find_first_not_of(" \t");
  if (from == std::string::npos) return "";
  return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

bool sameKey(const std::string& a, const char* b) {
  size_t n = 0;
  for (; n < a.size() && b[n] != '\0'; ++n) {
    char x = a[n] >= 'A' && a[n] <= 'Z' ? static_cast<char>(a[n] + 32) : a[n];
    if (x != b[n]) return false;
  }
  return n == a.size() && b[n] == '\0';
}

void readBbsConf(host::TextFile& file, const std::string& name) {
  BbsConfKey keys[] = {{"callsign", "", false}, {"data", "", false}, {"import", "", false}};
  std::string line;
  for (;;) {
    bool atEnd = false;
    check(host::textAtEnd(file, atEnd), name);
    if (atEnd) break;
    check(host::readLine(file, line), name);
    std::string text = trimmed(line);
    size_t equals = text.find('=');
    if (text.empty() || text[0] == '#' || equals == std::string::npos) continue;
    std::string key = trimmed(text.substr(0, equals));
    for (BbsConfKey& k : keys) {
      if (!sameKey(key, k.key)) continue;
      k.value = trimmed(text.substr(equals + 1));
      k.seen = true;
    }
  }
  check(host::closeText(file), name);
  for (const BbsConfKey& k : keys) {
    if (k.seen) continue;
    stopOnShortConfiguration(name, host::format("(has no \"%s =\" line)", k.key));
  }
  ServerState& s = server();
  s.bbsCallsign = keys[0].value.substr(0, keys[0].value.find('.'));
  std::string data = keys[1].value;
  if (data.empty() || data.back() != '/') data += '/';
  s.wpDirectory = data + "wp/";
  s.importFilePath = keys[2].value;
}

}  // namespace

void readConfiguration() {
  ServerState& s = server();
  host::TextFile file;
  std::string name = kLocalConfig;
  if (host::openText(file, kLocalConfig) != host::kOk) {
    name = kRootConfig;
    if (host::openText(file, kRootConfig) != host::kOk) {
      // The Linux BBS has no init.srv; the host names its own file, if any.
      name = host::bbsConfPath();
      if (name.empty() || host::openText(file, name) != host::kOk) soundAlarmAndEnd();
      readBbsConf(file, name);
      return;
    }
  }

  int number = 0;
  std::string line;
  while (number < kImportLine) {
    line = nextConfigurationLine(file, name, ++number);
    if (number == kCallsignLine) {
      s.bbsCallsign = line.substr(0, line.find('.'));
    } else if (number == kDirectoryLine) {
      if (line.back() != '\\') line += '\\';
      s.wpDirectory = shortText(line + "WP\\");
    } else if (number == kImportLine) {
      s.importFilePath = line;
    }
  }
  check(host::closeText(file), name);
}

}  // namespace dirserv
