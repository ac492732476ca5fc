#include "dirserv/wp_database.h"

#include <string>

#include "dirserv/short_text.h"
#include "formats/layout_choice.h"
#include "host/dos_error.h"
#include "host/file.h"

namespace dirserv {
namespace {

struct WpSysReader {
  host::File* file;
  int error = host::kOk;
};

size_t readWpSys(void* context, int64_t offset, unsigned char* to, size_t size) {
  WpSysReader& r = *static_cast<WpSysReader*>(context);
  size_t got = 0;
  if (r.error == host::kOk) r.error = host::readAt(*r.file, offset, to, size, got);
  return got;
}

struct UpdateFileProbe {
  const std::string* path;
  Failure failure;
};

// The size of fbb.wp, -1 when there is none: the choice's last sign, asked
// for only when wp.sys gives none. Only its size is taken.
int64_t updateFileSize(void* context) {
  UpdateFileProbe& probe = *static_cast<UpdateFileProbe*>(context);
  const std::string& path = *probe.path;
  host::File file;
  int opened = host::openFile(file, path, host::Access::kRead);
  if (opened == host::kFileNotFound || opened == host::kPathNotFound) return -1;
  int64_t size = -1;
  if ((probe.failure = failureOf(opened, path)).failed()) return -1;
  if ((probe.failure = failureOf(host::fileSize(file, size), path)).failed()) return -1;
  probe.failure = failureOf(host::closeFile(file), path);
  return size;
}

// Decides the run's layout from wp.sys, open (`wpSys`) or missing (null),
// and the size of fbb.wp.
Failure decideLayout(WpFiles& wp, host::File* wpSys) {
  const formats::BbsProfile& profile = *wp.profile;
  int64_t size = -1;
  if (wpSys != nullptr && profile.layoutFromDatabase) {
    if (Failure f = failureOf(host::fileSize(*wpSys, size), wp.wpSys); f.failed()) return f;
  }
  WpSysReader reader{wpSys};
  UpdateFileProbe probe{&wp.updates, {}};
  const formats::RecordLayout* layout =
      formats::chooseLayout(size, {&reader, readWpSys}, {&probe, updateFileSize}, profile.ownTimeWidth,
                            profile.layoutFromDatabase)
          .layout;
  if (probe.failure.failed()) return probe.failure;
  if (Failure f = failureOf(reader.error, wp.wpSys); f.failed()) return f;
  wp.layout = layout;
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
  host::File file;
  if ((failure = failureOf(host::openFile(file, wp.wpSys, host::Access::kRead), wp.wpSys)).failed()) {
    return record;
  }
  // The first record read of a run tells the layout from the file it opened.
  if (wp.layout == nullptr && (failure = decideLayout(wp, &file)).failed()) return record;
  const size_t size = wp.layout->database.recordSize;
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
