// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/bbs/config.h"

#include <string>
#include <utility>

#include "dirserv/bbs/bbs_conf.h"
#include "dirserv/bbs/line_reader.h"
#include "dirserv/bbs/short_text.h"
#include "host/console.h"
#include "host/dos_error.h"
#include "host/owned_file.h"
#include "host/text_file.h"

namespace dirserv {
namespace {

// Compatibility: the BBS's configuration lines by number, comments and empty
// lines not counted.
constexpr int kCallsignLine = 1;
constexpr int kDirectoryLine = 5;
constexpr int kImportLine = 14;

const char* lineName(int n) {
  switch (n) {
    case kCallsignLine: return "the BBS callsign";
    case kDirectoryLine: return "the system folder";
    case kImportLine: return "the import file";
    default: return "a configuration line";
  }
}

Failure shortConfiguration(const std::string& name, std::string lack) {
  return Failure{host::kReadFault, name, std::move(lack)};
}

// Reads on to the next configuration line; a failure when the file ends first.
Result<std::string> nextConfigurationLine(host::TextFile& file, const std::string& name, int number) {
  for (;;) {
    Result<std::optional<std::string>> read = readTextLine(file, name);
    if (read.failed()) return read.failure();
    if (!*read) {
      return shortConfiguration(name,
                                host::format("(ends before configuration line %d, %s)", number, lineName(number)));
    }
    std::string& line = **read;
    if (!line.empty() && line[0] != '#') return std::move(line);
  }
}

// A path line without its trailing blanks and tabs: no file system keeps a
// name ending in blanks, and an editor leaves them unseen.
std::string pathLine(std::string line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  return line;
}

Result<Config> readInitSrv(host::TextFile& file, const std::string& name) {
  Config config;
  int number = 0;
  while (number < kImportLine) {
    Result<std::string> read = nextConfigurationLine(file, name, ++number);
    if (read.failed()) return read.failure();
    std::string& line = *read;
    if (number == kCallsignLine) {
      config.bbsCallsign = line.substr(0, line.find('.'));
    } else if (number == kDirectoryLine) {
      line = pathLine(line);
      if (line.empty() || line.back() != '\\') line += '\\';
      config.wpDirectory = shortText(line + "WP\\");
    } else if (number == kImportLine) {
      config.importFilePath = pathLine(line);
    }
  }
  if (Failure f = failureOf(host::closeText(file), name); f.failed()) return f;
  return config;
}

// fbb.conf, read as the BBS reads it (dirserv/bbs/bbs_conf.h). Only the callsign
// has no default there.
Result<Config> readFbbConf(const std::string& name, const formats::BbsProfile& profile) {
  const Result<BbsConf> read = readBbsConf(name, profile);
  if (read.failed()) return read.failure();
  const BbsConf& conf = *read;
  if (!conf.hasCallsign || conf.callsign.empty()) {
    return shortConfiguration(name, conf.hasCallsign ? "(its \"callsign =\" line is empty)"
                                                     : "(has no \"callsign =\" line)");
  }
  Config config;
  config.bbsCallsign = conf.callsign.substr(0, conf.callsign.find('.'));
  std::string data = conf.data;
  if (data.empty() || data.back() != '/') data += '/';
  config.wpDirectory = data + "wp/";
  config.importFilePath = conf.import;
  return config;
}

}  // namespace

Result<std::optional<Config>> readConfiguration(const formats::BbsProfile& profile,
                                                std::string_view fbbConfVariable) {
  for (const char* name : {formats::kLocalInitSrv, formats::kRootInitSrv}) {
    host::OwnedText file;
    if (host::openText(*file, name, profile.bareLfEndsLine) != host::kOk) continue;
    Result<Config> config = readInitSrv(*file, name);
    if (config.failed()) return config.failure();
    return std::optional<Config>{std::move(*config)};
  }
  // The Linux BBS has no init.srv; its fbb.conf, when the profile has one.
  std::string name = formats::fbbConfPath(profile, fbbConfVariable);
  host::OwnedText file;
  if (name.empty() || host::openText(*file, name, profile.bareLfEndsLine) != host::kOk) {
    return std::optional<Config>{};
  }
  if (Failure f = failureOf(host::closeText(*file), name); f.failed()) return f;
  Result<Config> config = readFbbConf(name, profile);
  if (config.failed()) return config.failure();
  return std::optional<Config>{std::move(*config)};
}

}  // namespace dirserv
