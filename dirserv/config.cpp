#include "dirserv/config.h"

#include <string>

#include "dirserv/failure.h"
#include "dirserv/server.h"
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
      host::consoleErr(host::format("DIRSERV: %s ends before configuration line %d (%s)\n", name.c_str(), number,
                                    lineName(number)));
      host::exitProcess(host::kReadFault);
    }
    check(host::readLine(file, line), name);
    if (!line.empty() && line[0] != '#') return line;
  }
}

}  // namespace

void readConfiguration() {
  ServerState& s = server();
  host::TextFile file;
  std::string name = kLocalConfig;
  if (host::openText(file, kLocalConfig) != host::kOk) {
    name = kRootConfig;
    if (host::openText(file, kRootConfig) != host::kOk) soundAlarmAndEnd();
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
