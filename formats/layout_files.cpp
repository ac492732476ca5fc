// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/layout_files.h"

#include <cstdint>

#include "host/dos_error.h"

namespace formats {
namespace {

struct Sources {
  host::File* wpSys;
  std::string_view updatesPath;
  FilesLayout* result;
};

size_t readWpSys(void* context, int64_t offset, unsigned char* to, size_t size) {
  Sources& s = *static_cast<Sources*>(context);
  size_t got = 0;
  if (s.result->wpSysError == host::kOk) s.result->wpSysError = host::readAt(*s.wpSys, offset, to, size, got);
  return got;
}

// fbb.wp's size, -1 when there is none or it fails (the failure kept).
int64_t updateFileSize(void* context) {
  Sources& s = *static_cast<Sources*>(context);
  host::File file;
  const int opened = host::openFile(file, s.updatesPath, host::Access::kRead);
  if (opened == host::kFileNotFound || opened == host::kPathNotFound) return -1;
  int64_t size = -1;
  int& error = s.result->updateFileError;
  if ((error = opened) != host::kOk) return -1;
  if ((error = host::fileSize(file, size)) != host::kOk) size = -1;
  const int closed = host::closeFile(file);
  if (error == host::kOk) error = closed;
  return error == host::kOk ? size : -1;
}

}  // namespace

FilesLayout layoutOfFiles(host::File* wpSys, std::string_view updatesPath, const BbsProfile& profile) {
  FilesLayout result;
  Sources sources{wpSys, updatesPath, &result};
  int64_t size = -1;
  if (wpSys != nullptr && profile.layoutFromDatabase) {
    if ((result.wpSysError = host::fileSize(*wpSys, size)) != host::kOk) size = -1;
  }
  result.choice = chooseLayout(size, {&sources, readWpSys}, {&sources, updateFileSize}, profile.ownTimeWidth,
                               profile.layoutFromDatabase && result.wpSysError == host::kOk);
  return result;
}

}  // namespace formats
