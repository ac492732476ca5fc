#include "dirserv/dirserv.h"

#include <cstring>
#include <string>

#include "dirserv/config.h"
#include "dirserv/failure.h"
#include "dirserv/modes.h"
#include "dirserv/server.h"
#include "host/console.h"
#include "host/file.h"
#include "host/text_file.h"

namespace dirserv {
namespace {

constexpr const char* kBanner =
    "DIRSERV 1.7 - WP server for the BBS\n"
    "\n"
    "This program is a server for the FBB BBS to replace the built in WP server\n"
    "in the 5.15c release of VELMOR's BBS program.\n"
    "This program is not for use from the DOS command line.\n";

bool separates(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The first word of the command line: words are split at blanks and controls.
std::string firstWord(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    while (*a != '\0' && separates(*a)) ++a;
    if (*a == '\0') continue;
    const char* b = a;
    while (*b != '\0' && !separates(*b)) ++b;
    return std::string(a, b);
  }
  return std::string();
}

void upperCase(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
}

}  // namespace

ServerMode chooseMode(std::string_view subject) {
  bool update = subject.find("WP UPDATE") != std::string_view::npos;
  bool autoUpdate = subject.find("WP AUTO-UPDATE") != std::string_view::npos;
  if (update && autoUpdate) return ServerMode::kNone;
  if (update) return ServerMode::kUpdate;
  if (autoUpdate) return ServerMode::kAutoUpdate;
  return ServerMode::kQuery;
}

int runDirserv(int argc, char** argv) {
  std::string messagePath = firstWord(argc, argv);
  if (messagePath.empty()) {
    host::consoleOut(kBanner);
    return 0;
  }
  ServerState& s = server();
  check(host::openText(s.messageFile, messagePath), messagePath);
  check(host::readLine(s.messageFile, s.headerLine), messagePath);
  check(host::readLine(s.messageFile, s.subjectLine), messagePath);
  upperCase(s.subjectLine);

  readConfiguration();

  switch (chooseMode(s.subjectLine)) {
    case ServerMode::kQuery: composeReply(); break;
    case ServerMode::kUpdate: takeInUpdates(); break;
    case ServerMode::kAutoUpdate: takeInAutoUpdates(); break;
    case ServerMode::kNone: host::closeText(s.messageFile); break;  // released unread, as at the end of a run
  }
  // The BBS leaves the message's file to its server: it goes once the message
  // has been dealt with. One that is gone already or cannot go changes nothing.
  host::deleteHostFile(s.messageFile.file.path);
  return 0;
}

}  // namespace dirserv
