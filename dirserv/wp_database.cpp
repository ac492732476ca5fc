// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/wp_database.h"

#include <string>

#include "dirserv/short_text.h"
#include "formats/layout_files.h"
#include "host/dos_error.h"
#include "host/file.h"

namespace dirserv {
namespace {

// Decides the run's layout from wp.sys, open (`wpSys`) or missing (null),
// and the size of fbb.wp.
Failure decideLayout(WpFiles& wp, host::File* wpSys) {
  const formats::FilesLayout told = formats::layoutOfFiles(wpSys, wp.updates, *wp.profile);
  if (Failure f = failureOf(told.wpSysError, wp.wpSys); f.failed()) return f;
  if (Failure f = failureOf(told.updateFileError, wp.updates); f.failed()) return f;
  wp.layout = told.choice.layout;
  return Failure{};
}

}  // namespace

// Compatibility: the BBS's own names of its WP files.
WpFiles wpFilesIn(const std::string& wpDirectory, const formats::BbsProfile& profile) {
  WpFiles wp;
  wp.wpSys = shortText(wpDirectory + "wp.sys");
  wp.index = shortText(wpDirectory + "wp_sys.ndx");
  wp.updates = shortText(wpDirectory + "fbb.wp");
  wp.directory = wpDirectory;
  wp.profile = &profile;
  return wp;
}

const formats::RecordLayout* recordLayout(WpFiles& wp, Failure& failure) {
  if (wp.layout != nullptr) return wp.layout;
  if (!wp.profile->layoutFromDatabase) {
    failure = decideLayout(wp, nullptr);
    return wp.layout;
  }
  host::File file;
  int opened = host::openFile(file, wp.wpSys, host::Access::kRead);
  if (opened == host::kFileNotFound || opened == host::kPathNotFound) {
    failure = decideLayout(wp, nullptr);
    return wp.layout;
  }
  if ((failure = failureOf(opened, wp.wpSys)).failed()) return nullptr;
  if ((failure = decideLayout(wp, &file)).failed()) return nullptr;
  if ((failure = failureOf(host::closeFile(file), wp.wpSys)).failed()) return nullptr;
  return wp.layout;
}

formats::WpRecord readWpRecord(WpFiles& wp, int32_t recordNumber, Failure& failure) {
  formats::WpRecord record;
  const formats::RecordLayout* layout = recordLayout(wp, failure);
  if (failure.failed()) return record;
  host::File file;
  if ((failure = failureOf(host::openFile(file, wp.wpSys, host::Access::kRead), wp.wpSys)).failed()) {
    return record;
  }
  const size_t size = layout->database.recordSize;
  size_t got = 0;
  if (recordNumber < 0) {
    failure = failureOf(host::kReadFault, wp.wpSys);
    return record;
  }
  failure = failureOf(host::readAt(file, int64_t{recordNumber} * static_cast<int64_t>(size), record.bytes, size, got),
                      wp.wpSys);
  if (failure.failed()) return record;
  if (got != size) {
    failure = failureOf(host::kReadFault, wp.wpSys);
    return record;
  }
  failure = failureOf(host::closeFile(file), wp.wpSys);
  return record;
}

}  // namespace dirserv
