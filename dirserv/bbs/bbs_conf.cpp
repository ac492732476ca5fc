// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/bbs/bbs_conf.h"

#include <cstddef>
#include <string>

#include "dirserv/bbs/line_reader.h"
#include "formats/ascii.h"
#include "host/dos_error.h"
#include "host/owned_file.h"
#include "host/text_file.h"

namespace dirserv {
namespace {

// Compatibility: the BBS's defaults for the keys fbb.conf may leave out (see
// the header), as its own configuration tool lists them.
constexpr const char* kDefaultData = "/var/ax25/fbb";
constexpr const char* kDefaultImport = "/var/ax25/fbb/mail/mail.in";

constexpr size_t kKeyLetters = 4;

std::string trimmed(const std::string& text) {
  size_t from = text.find_first_not_of(" \t");
  if (from == std::string::npos) return "";
  return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

// Whether `key` names the key whose four letters are `letters` (lower case).
bool isKey(const std::string& key, const char* letters) {
  if (key.size() < kKeyLetters) return false;
  for (size_t n = 0; n < kKeyLetters; ++n) {
    if (formats::asciiLower(key[n]) != letters[n]) return false;
  }
  return true;
}

Failure readLines(host::TextFile& file, const std::string& path, BbsConf& conf) {
  for (;;) {
    const Result<std::optional<std::string>> line = readTextLine(file, path);
    if (line.failed()) return line.failure();
    if (!*line) return Failure{};
    std::string text = trimmed(**line);
    size_t equals = text.find('=');
    if (text.empty() || text[0] == '#' || equals == std::string::npos) continue;
    std::string key = trimmed(text.substr(0, equals));
    std::string value = trimmed(text.substr(equals + 1));
    if (isKey(key, "call")) {
      conf.callsign = value;
      conf.hasCallsign = true;
    } else if (isKey(key, "data")) {
      conf.data = value;
    } else if (isKey(key, "impo")) {
      conf.import = value;
    }
  }
}

}  // namespace

Result<BbsConf> readBbsConf(const std::string& path, const formats::BbsProfile& profile) {
  BbsConf conf;
  conf.data = kDefaultData;
  conf.import = kDefaultImport;
  host::OwnedText file;
  if (Failure f = failureOf(host::openText(*file, path, profile.bareLfEndsLine), path); f.failed()) return f;
  // A failed read is reported before the close's own result.
  const Failure read = readLines(*file, path, conf);
  const Failure closed = failureOf(host::closeText(*file), path);
  if (read.failed()) return read;
  if (closed.failed()) return closed;
  return conf;
}

}  // namespace dirserv
