// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/wpdump/file_layout.h"

#include "formats/layout_choice.h"
#include "formats/layout_files.h"
#include "host/file.h"
#include "host/path.h"
#include "formats/bbs_profile.h"

namespace wpdump {
namespace {

// The file of that name in the same folder as `path`.
std::string besideIt(const std::string& path, const char* name) {
  const size_t slash = path.find_last_of("/\\");
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

// Opens it as the dump opens its file: as spelt, else matched without regard to case.
bool openBeside(host::File& file, const std::string& path) {
  if (host::openHostFile(file, path, host::Access::kRead) == host::kOk) return true;
  const std::string matched = host::hostPath(path);
  return matched != path && host::openHostFile(file, matched, host::Access::kRead) == host::kOk;
}

}  // namespace

FileLayout findLayout(RecordFile& file, bool updates, const Options& options) {
  if (const formats::RecordLayout* named = formats::layoutNamed(options.layout)) return {named, "given by --layout"};
  const formats::BbsProfile& bbs = formats::ownBbsProfile();
  if (!bbs.layoutFromDatabase) return {&formats::layoutOfTimeWidth(bbs.ownTimeWidth), "the only one of this host's BBS"};
  // The layout the programs would take in this folder: wp.sys's, the size
  // of fbb.wp when wp.sys tells nothing.
  const std::string updatesPath = updates ? file.path : besideIt(file.path, "fbb.wp");
  host::File other;
  const bool otherOpen = updates && openBeside(other, besideIt(file.path, "wp.sys"));
  host::File* wpSys = updates ? (otherOpen ? &other : nullptr) : &file.file;
  const formats::LayoutChoice c = formats::layoutOfFiles(wpSys, updatesPath, bbs).choice;  // the dump reports a failed read
  if (otherOpen) host::closeFile(other);
  std::string how = formats::layoutSignText(c.sign);
  if (c.sign == formats::LayoutSign::kRecords || c.sign == formats::LayoutSign::kWholeRecords) {
    how += "; votes at 194 and 202 bytes: " + std::to_string(c.votes194) + " and " + std::to_string(c.votes202);
  }
  if (updates && c.sign != formats::LayoutSign::kUpdateFile && c.sign != formats::LayoutSign::kOwnNoFile) {
    how = "from wp.sys beside it: " + how;
    // The server continues no fbb.wp in another size.
    const formats::RecordLayout* held = formats::updateFileLayout(file.size);
    if (held != nullptr && held != c.layout) {
      how += "; but this file is whole records of " + std::to_string(held->update.recordSize) +
             " bytes only: dirserv takes no update in here";
    }
  }
  return {c.layout, how};
}

std::string layoutSummary(const FileLayout& found, bool updates) {
  const formats::RecordLayout& l = *found.layout;
  size_t size = updates ? l.update.recordSize : l.database.recordSize;
  return "layout: " + std::to_string(size) + "-byte records, " + std::to_string(l.database.timeWidth * 8) +
         "-bit times (" + found.how + ")";
}

}  // namespace wpdump
