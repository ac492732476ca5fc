#include "dirserv/query_reading.h"

#include <string>

#include "dirserv/failure.h"
#include "dirserv/server.h"
#include "host/text_file.h"

namespace dirserv {
namespace {

bool isRouteLine(const std::string& line) {
  return line.size() >= 2 && (line[0] == 'R' || line[0] == 'r') && line[1] == ':';
}

void upperCase(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

// Cuts `text` before the first `c`; a text without it stays whole.
void cutBefore(std::string& text, char c) {
  size_t at = text.find(c);
  if (at != std::string::npos) text.erase(at);
}

}  // namespace

void readQueryBody() {
  ServerState& s = server();
  const std::string& name = s.messageFile.file.path;
  s.queryKeys.clear();
  s.routeLine.clear();
  std::string line;
  for (;;) {
    bool atEnd = false;
    check(host::textAtEnd(s.messageFile, atEnd), name);
    if (atEnd) break;
    check(host::readLine(s.messageFile, line), name);
    if (isRouteLine(line)) s.routeLine = line;
    if (line == "/EX" || line.empty()) continue;
    size_t mark = line.find(" ?");
    if (mark != std::string::npos) line.erase(mark, 2);
    if (line.size() > kMaxQueryKeyLength) continue;
    if (s.queryKeys.size() == kMaxQueryKeys) continue;
    upperCase(line);
    s.queryKeys.push_back(line);
  }
  check(host::closeText(s.messageFile), name);
}

void takeSenderCallsign() {
  ServerState& s = server();
  std::string rest = s.headerLine;
  size_t lt = rest.find('<');
  if (lt != std::string::npos) {
    rest.erase(0, lt + 2 < rest.size() ? lt + 2 : rest.size());
  } else if (!rest.empty()) {
    rest.erase(0, 1);
  }
  cutBefore(rest, ' ');
  s.senderCallsign = rest;
}

void takeSenderBbs() {
  ServerState& s = server();
  if (s.routeLine.empty()) {
    s.senderBbs = s.bbsCallsign;
    return;
  }
  std::string rest = s.routeLine;
  size_t at = rest.find("@:");
  rest.erase(0, at != std::string::npos ? at + 2 : 1);
  at = rest.find('@');
  if (at != std::string::npos) rest.erase(0, at + 1);
  size_t dot = rest.find('.');
  rest.erase(dot != std::string::npos ? dot : 0);
  cutBefore(rest, '-');
  s.senderBbs = rest;
}

}  // namespace dirserv
