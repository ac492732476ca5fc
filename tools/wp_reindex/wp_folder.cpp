// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/wp_reindex/wp_folder.h"

#include <optional>
#include <string>

#include "dirserv/bbs/bbs_files.h"
#include "dirserv/failure.h"
#include "host/console.h"
#include "host/dos_error.h"
#include "host/file.h"
#include "tools/wp_reindex/reindex.h"

namespace wp_reindex {
namespace {

// Folders as the BBS's configuration names them: fbb.conf with "/", init.srv
// with "\" (or "/", which the BBS for DOS and Windows takes too).
bool usesFbbConf(const formats::BbsProfile& bbs) { return bbs.hasFbbConf; }

bool isSeparator(char c, const formats::BbsProfile& bbs) { return c == '/' || (!usesFbbConf(bbs) && c == '\\'); }

// The folder without the separators it ends in; a root ("/", "C:\") keeps
// its own, which names it.
std::string withoutEndSeparators(std::string folder, const formats::BbsProfile& bbs) {
  while (folder.size() > 1 && isSeparator(folder.back(), bbs) && folder[folder.size() - 2] != ':') folder.pop_back();
  return folder;
}

std::string inFolder(const std::string& folder, const std::string& name, const formats::BbsProfile& bbs) {
  if (!folder.empty() && isSeparator(folder.back(), bbs)) return folder + name;
  return folder + (usesFbbConf(bbs) ? "/" : "\\") + name;
}

}  // namespace

std::string wpFolderOf(const std::string& data, const formats::BbsProfile& bbs) {
  return inFolder(withoutEndSeparators(data, bbs), usesFbbConf(bbs) ? "wp" : "WP", bbs);
}

std::string wpFolderOfArgument(const std::string& folder, const formats::BbsProfile& bbs) {
  std::string given = withoutEndSeparators(folder, bbs);
  if (host::isFile(inFolder(given, "wp.sys", bbs))) return given;
  return wpFolderOf(given, bbs);
}

std::string wpFolderOfBbs(const formats::BbsProfile& bbs, const std::string& fbbConfVariable,
                          std::string& failureLine) {
  if (usesFbbConf(bbs)) {
    // The server's own reading of fbb.conf, so that both find the same folder.
    std::string confPath = formats::fbbConfPath(bbs, fbbConfVariable);
    const dirserv::Result<dirserv::BbsConf> conf = dirserv::readBbsConf(confPath, bbs);
    if (conf.failed()) {
      const int error = conf.failure().code;
      failureLine = host::format("wp-reindex: cannot read %s: error %d (%s)\n", host::shownOnOneLine(confPath).c_str(), error,
                                 host::dosErrorText(error));
      return std::string();
    }
    return wpFolderOf(conf->data, bbs);
  }
  // init.srv as the server reads it: its line 5, the system folder, and WP.
  const dirserv::Result<std::optional<dirserv::Config>> read = dirserv::readConfiguration(bbs, "");
  if (read.failed()) {
    const dirserv::Failure& failure = read.failure();
    failureLine = host::format("wp-reindex: cannot read %s: error %d (%s)%s%s\n", host::shownOnOneLine(failure.file).c_str(),
                               failure.code, host::dosErrorText(failure.code), failure.detail.empty() ? "" : " ",
                               failure.detail.c_str());
    return std::string();
  }
  const std::optional<dirserv::Config>& config = *read;
  if (!config) {
    failureLine = host::format("wp-reindex: cannot read %s or %s: give the WP folder as argument\n",
                               formats::kLocalInitSrv, formats::kRootInitSrv);
    return std::string();
  }
  return withoutEndSeparators(config->wpDirectory, bbs);
}

}  // namespace wp_reindex
