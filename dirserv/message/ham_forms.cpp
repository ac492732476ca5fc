// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/message/ham_forms.h"

#include "formats/ascii.h"

namespace dirserv {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetterOrDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'Z'); }

std::string_view withoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view withoutLeadingBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  return text;
}

// "0" to "15", as SSIDs are written.
bool isSsid(std::string_view text) {
  if (text.empty() || text.size() > 2 || !isDigit(text[0]) || (text.size() == 2 && !isDigit(text[1]))) return false;
  if (text.size() == 1) return true;
  return text[0] == '1' && text[1] <= '5';
}

// The callsign a word names, with or without its SSID; none when it is none.
std::optional<std::string_view> callsignOfWord(std::string_view word) {
  if (isCallsignText(word)) return word;
  size_t dash = word.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  std::string_view call = word.substr(0, dash);
  if (!isCallsignText(call) || !isSsid(word.substr(dash + 1))) return std::nullopt;
  return call;
}

// A word that is a callsign with an SSID and any of the markers behind it
// ("QX1ABC-5>"): the key without the SSID. None for a word without an SSID.
std::optional<std::string> keyWithoutSsid(std::string_view word) {
  size_t markers = word.find_last_not_of("*<>");
  if (markers == std::string_view::npos) return std::nullopt;
  std::string_view body = word.substr(0, markers + 1);
  std::optional<std::string_view> call = callsignOfWord(body);
  if (!call || call->size() == body.size()) return std::nullopt;
  return std::string(*call) + std::string(word.substr(markers + 1));
}

// "<call> QTH?", blanks and tabs between, "QTH ?" too: the call.
std::optional<std::string> qthQuestion(std::string_view line) {
  size_t blank = line.find_first_of(" \t");
  if (blank == std::string_view::npos) return std::nullopt;
  std::optional<std::string_view> call = callsignOfWord(line.substr(0, blank));
  std::string_view rest = withoutLeadingBlanks(line.substr(blank));
  if (!call || rest.substr(0, 3) != "QTH") return std::nullopt;
  if (withoutLeadingBlanks(rest.substr(3)) != "?") return std::nullopt;
  return std::string(*call);
}

// An element of a BBS address behind its callsign: "#" allowed in front of
// 1 to 6 letters and digits.
bool isAddressElement(std::string_view element) {
  if (!element.empty() && element.front() == '#') element.remove_prefix(1);
  if (element.empty() || element.size() > 6) return false;
  for (char c : element) {
    if (!isLetterOrDigit(c)) return false;
  }
  return true;
}

bool isBbsAddress(std::string_view address) {
  constexpr size_t kMaxAddress = 40;  // the home BBS field's text
  if (address.size() > kMaxAddress) return false;
  size_t dot = address.find('.');
  if (!isCallsignText(address.substr(0, dot))) return false;
  while (dot != std::string_view::npos) {
    address.remove_prefix(dot + 1);
    dot = address.find('.');
    if (!isAddressElement(address.substr(0, dot))) return false;
  }
  return true;
}

}  // namespace

bool isCallsignText(std::string_view text) {
  if (text.size() < 3 || text.size() > 7) return false;
  bool digit = false;
  for (char c : text) {
    if (!isLetterOrDigit(c)) return false;
    digit = digit || isDigit(c);
  }
  return digit;
}

std::vector<std::string> hamReadings(std::string_view asRead) {
  std::string_view kept = withoutTrailingBlanks(asRead);
  // The end of the message stays no key, its blanks gone.
  if (kept == "/EX") return {};
  std::string upper = formats::upperCasedAscii(kept);
  if (std::optional<std::string> call = qthQuestion(upper)) return {*call};
  // As the plain rule reads a line: its first " ?" goes.
  size_t mark = upper.find(" ?");
  if (mark != std::string::npos) upper.erase(mark, 2);
  std::string_view line = withoutTrailingBlanks(upper);
  if (line.empty()) return {};
  if (line.find_first_of(" \t") == std::string_view::npos) {
    if (std::optional<std::string> key = keyWithoutSsid(line)) return {*key};
    if (line.size() <= 7) return {std::string(line)};
    return {};
  }
  // Several callsigns, each with or without its SSID.
  if (isBlank(line.front())) return {};
  std::vector<std::string> keys;
  while (!line.empty()) {
    size_t blank = line.find_first_of(" \t");
    std::optional<std::string_view> call = callsignOfWord(line.substr(0, blank));
    if (!call) return {};
    keys.emplace_back(*call);
    line = blank == std::string_view::npos ? std::string_view() : withoutLeadingBlanks(line.substr(blank));
  }
  return keys;
}

std::optional<ReplyAddress> parseDeLine(std::string_view asRead) {
  std::string upper = formats::upperCasedAscii(withoutTrailingBlanks(asRead));
  std::string_view line = upper;
  if (line.size() < 3 || line.substr(0, 2) != "DE" || !isBlank(line[2])) return std::nullopt;
  line = withoutLeadingBlanks(line.substr(2));
  size_t end = line.find_first_of(" \t@");
  std::optional<std::string_view> call = callsignOfWord(line.substr(0, end));
  if (!call) return std::nullopt;
  ReplyAddress address{std::string(*call), std::nullopt};
  std::string_view rest = end == std::string_view::npos ? std::string_view() : withoutLeadingBlanks(line.substr(end));
  if (rest.empty()) return address;
  if (rest.front() != '@') return std::nullopt;
  std::string_view bbs = withoutLeadingBlanks(rest.substr(1));
  if (!isBbsAddress(bbs)) return std::nullopt;
  address.bbs = std::string(bbs);
  return address;
}

const std::vector<std::string>& helpLines() {
  // In the server's own voice, as its not-found lines: "*** " in front.
  static const std::vector<std::string> kLines = {
      "*** Nothing to answer. Send WP one query a line, as:",
      "***   QX1ABC  or  QX1ABC QTH?      a station (QX1ABC-5: the same)",
      "***   QX1*  QX1ABC<  QX1ABC>       the callsigns beginning so, before, after",
      "***   NAME jean  QTH paris  ZIP 75*  @QX1BBS  AREA #NCA   by what they hold",
      "***   DE QX1XYZ @ QX1BBS.#NCA.CA.USA.NOAM   where the reply is to go",
  };
  return kLines;
}

}  // namespace dirserv
