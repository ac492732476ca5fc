// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/bbs/wp_database.h"

#include <string>

#include "dirserv/bbs/short_text.h"
#include "formats/layout_files.h"
#include "host/dos_error.h"
#include "host/file.h"
#include "host/owned_file.h"

namespace dirserv {
namespace {

// Decides the run's layout from wp.sys, open (`wpSys`) or missing (null),
// and the size of fbb.wp.
Failure decideLayout(WpFiles& wp, host::File* wpSys) {
  const formats::FilesLayout told = formats::layoutOfFiles(wpSys, wp.updates, *wp.profile);
  if (Failure f = failureOf(told.wpSysError, wp.wpSys); f.failed()) return f;
  if (Failure f = failureOf(told.updateFileError, wp.updates); f.failed()) return f;
  // Stored only once both errors are clear, so a failure above leaves the layout null and the next
  // recordLayout call decides afresh.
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
  // Only the address is kept: the caller's profile must outlive the WpFiles and its copies.
  wp.profile = &profile;
  return wp;
}

// Once `wp.layout` is set, later calls return it without opening a file, so the record size stays
// the same for the run even if wp.sys changes.
Result<const formats::RecordLayout*> recordLayout(WpFiles& wp) {
  if (wp.layout != nullptr) return wp.layout;
  if (!wp.profile->layoutFromDatabase) {
    if (Failure f = decideLayout(wp, nullptr); f.failed()) return f;
    return wp.layout;
  }
  host::OwnedFile file;
  int opened = host::openFile(*file, wp.wpSys, host::Access::kRead);
  // A missing file or directory still yields a layout, decided without records; other open errors
  // fail below.
  if (opened == host::kFileNotFound || opened == host::kPathNotFound) {
    if (Failure f = decideLayout(wp, nullptr); f.failed()) return f;
    return wp.layout;
  }
  if (Failure f = failureOf(opened, wp.wpSys); f.failed()) return f;
  if (Failure f = decideLayout(wp, &*file); f.failed()) return f;
  if (Failure f = failureOf(host::closeFile(*file), wp.wpSys); f.failed()) return f;
  return wp.layout;
}

Result<formats::WpRecord> readWpRecord(WpFiles& wp, int32_t recordNumber) {
  const Result<const formats::RecordLayout*> layout = recordLayout(wp);
  if (layout.failed()) return layout.failure();
  host::OwnedFile file;
  if (Failure f = failureOf(host::openFile(*file, wp.wpSys, host::Access::kRead), wp.wpSys); f.failed()) return f;
  const size_t size = (*layout)->database.recordSize;
  if (recordNumber < 0) return failureOf(host::kReadFault, wp.wpSys);
  formats::WpRecord record;
  size_t got = 0;
  // The product is taken in 64 bits: with 200-byte records, number 20,000,000 would start at byte
  // 4,000,000,000, beyond int32_t.
  if (Failure f = failureOf(host::readAt(*file, int64_t{recordNumber} * static_cast<int64_t>(size), record.bytes,
                                         size, got),
                            wp.wpSys);
      f.failed()) {
    return f;
  }
  // A read at or across the end of the file may report no error but fewer bytes, so the count is
  // what catches a missing or cut-off record.
  if (got != size) return failureOf(host::kReadFault, wp.wpSys);
  if (Failure f = failureOf(host::closeFile(*file), wp.wpSys); f.failed()) return f;
  return record;
}

}  // namespace dirserv
