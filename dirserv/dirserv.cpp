// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/dirserv.h"

#include <optional>
#include <string>

#include "about/about.h"
#include "dirserv/bbs/bbs_files.h"
#include "dirserv/failure.h"
#include "dirserv/message/reply.h"
#include "dirserv/update/update_intakes.h"
#include "dirserv/version.h"
#include "formats/ascii.h"
#include "host/console.h"
#include "host/environment.h"
#include "host/file.h"
#include "host/owned_file.h"
#include "host/process.h"
#include "host/speaker.h"
#include "host/system_log.h"
#include "host/text_file.h"

namespace dirserv {
namespace {

// Compatibility: the banner's words, as the BBS's documentation quotes them.
constexpr const char* kBannerRest =
    "\n"
    "\n"
    "This program is a server for the FBB BBS to replace the built in WP server\n"
    "in the 5.15c release of VELMOR's BBS program.\n"
    "This program is not for use from the DOS command line.\n";

// --help: the command line a sysop may want to know, which no BBS asks for.
constexpr const char* kHelp =
    "usage: dirserv <message file>\n"
    "  The BBS starts dirserv once for every message addressed to WP. It answers\n"
    "  the callsign queries and searches of the message with a reply appended to\n"
    "  the BBS's import file, or turns the lines of a WP UPDATE or WP AUTO-UPDATE\n"
    "  message into records of fbb.wp; then deletes the message file. The BBS's\n"
    "  init.srv (on Linux, else its fbb.conf) names the files. Without an\n"
    "  argument it shows its banner. Exit status 0, or the error number of the\n"
    "  file operation that failed (its line on standard error).\n"
    "  --help     this text\n"
    "  --version  the version and licence\n";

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

// The message file: the first argument whole when it names a file (a path
// with blanks, quoted, as Windows hands it over), else the first word.
std::string messagePathOf(int argc, char** argv) {
  std::string word = firstWord(argc, argv);
  if (argc > 1 && word != argv[1] && host::isFile(argv[1])) return argv[1];
  return word;
}

// The alarm of a BBS without configuration: two tones, and the run ends as
// an ordinary one, so that the BBS goes on.
// Compatibility: the DOS server's two tones and status 0, which the BBS takes
// as a run without an answer.
void soundAlarm() {
  host::speakerTone(220, 200);
  host::speakerTone(110, 400);
  host::speakerSilence();
}

// The message's work; `alarm` tells that no configuration file opened.
Failure serveMessage(const std::string& messagePath, const std::string& serverFolder,
                     const formats::BbsProfile& profile, const std::string& fbbConfVariable, bool& alarm) {
  host::OwnedText message;
  std::string headerLine;
  std::string subjectLine;
  if (Failure f = failureOf(host::openText(*message, messagePath, profile.bareLfEndsLine), messagePath); f.failed()) {
    return f;
  }
  if (Failure f = failureOf(host::readLine(*message, headerLine), messagePath); f.failed()) return f;
  if (Failure f = failureOf(host::readLine(*message, subjectLine), messagePath); f.failed()) return f;
  formats::upperCaseAscii(subjectLine);

  Result<std::optional<Config>> read = readConfiguration(profile, fbbConfVariable);
  if (read.failed()) return read.failure();
  std::optional<Config>& config = *read;
  if (!config) {
    alarm = true;
    return Failure{};
  }
  config->serverFolder = serverFolder;
  WpFiles wp = wpFilesIn(config->wpDirectory, profile);
  wp.indexSource.serverFolder = serverFolder;
  Failure failure;
  switch (chooseMode(subjectLine)) {
    case ServerMode::kQuery: failure = answerQuery(*message, headerLine, *config, wp); break;
    case ServerMode::kUpdate: failure = takeInUpdates(*message, wp); break;
    case ServerMode::kAutoUpdate: failure = takeInAutoUpdates(*message, wp); break;
    case ServerMode::kNone: host::closeText(*message); break;  // released unread, as at the end of a run
  }
  if (failure.failed()) return failure;
  // The BBS leaves the message's file to its server: it goes once the message
  // has been dealt with. One that is gone already or cannot go changes nothing.
  host::deleteHostFile(message->file.path);
  return Failure{};
}

}  // namespace

// Compatibility: the subjects the BBSes send their updates under.
ServerMode chooseMode(std::string_view subject) {
  bool update = subject.find("WP UPDATE") != std::string_view::npos;
  bool autoUpdate = subject.find("WP AUTO-UPDATE") != std::string_view::npos;
  if (update && autoUpdate) return ServerMode::kNone;
  if (update) return ServerMode::kUpdate;
  if (autoUpdate) return ServerMode::kAutoUpdate;
  return ServerMode::kQuery;
}

int runDirserv(int argc, char** argv) {
  return runDirserv(argc, argv, formats::ownBbsProfile(), host::environmentValue(formats::kFbbConfVariable));
}

int runDirserv(int argc, char** argv, const formats::BbsProfile& profile, const std::string& fbbConfVariable) {
  std::string messagePath = messagePathOf(argc, argv);
  if (messagePath.empty()) {
    host::consoleOut(std::string(kIdentification) + kBannerRest);
    return 0;
  }
  // Compatibility: every first word but these two free names is the message
  // file, as it has always been; no BBS hands over a file called so.
  if (messagePath == "--help" || messagePath == "--version") {
    host::consoleOut(messagePath == "--help" ? std::string(kHelp) : about::versionText("dirserv"));
    return 0;
  }
  bool alarm = false;
  Failure failure =
      serveMessage(messagePath, host::programFolder(argc > 0 ? argv[0] : nullptr), profile, fbbConfVariable, alarm);
  if (failure.failed()) {
    const std::string report = failureReport(failure);
    host::consoleErr(report);
    // The BBS keeps its servers' standard error to itself; the system log is
    // where the sysop can read why a message went unanswered.
    host::systemLog("dirserv", std::string_view(report).substr(0, report.size() - 1));
    // Compatibility: the DOS error number is the exit status the BBS's
    // callers have always read.
    return failure.code;
  }
  if (alarm) soundAlarm();
  return 0;
}

}  // namespace dirserv
