// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/callsign/fresh_index.h"

#include <string>

#include "dirserv/field/field_searches.h"
#include "host/dos_error.h"
#include "host/file.h"
#include "host/owned_file.h"
#include "host/path.h"
#include "ndxbuild/ndxbuild.h"

namespace dirserv {
namespace {

// Whether the index is missing or was written before wp.sys last was. A
// wp.sys that is not there leaves the index to the searches, which report
// it as they always have.
bool indexOlderThanDatabase(const WpFiles& wp) {
  int64_t database = 0;
  int64_t index = 0;
  if (host::fileWriteTime(host::hostPath(wp.wpSys), database) != host::kOk) return false;
  if (host::fileWriteTime(host::hostPath(wp.index), index) != host::kOk) return true;
  return index < database;
}

// The builder's argument: the WP directory without its last separator.
std::string builderArgument(const WpFiles& wp) {
  std::string folder = wp.directory;
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

// Why the builder could not read wp.sys: the error of opening it, else a
// failed read.
Failure databaseFailure(const WpFiles& wp) {
  host::OwnedFile file;
  int opened = host::openFile(*file, wp.wpSys, host::Access::kRead);
  if (opened != host::kOk) return failureOf(opened, wp.wpSys);
  host::closeFile(*file);
  return failureOf(host::kReadFault, wp.wpSys);
}

constexpr int kBuilderComplete = 1;  // the builder's status for a complete run

}  // namespace

Failure refreshIndex(WpFiles& wp) {
  IndexSource& source = wp.indexSource;
  source.checked = true;
  if (++source.refreshes > kMostRefreshes) return failureOf(host::kReadFault, wp.wpSys);
  if (!source.settingRead) {
    const Result<SearchCaps> values = readServerValues(wp.directory, source.serverFolder, wp.profile->bareLfEndsLine);
    if (values.failed()) return values.failure();
    source.mayRefresh = values->refreshIndex;
    source.settingRead = true;
  }
  // The index of the records as this run reads them.
  const Result<const formats::RecordLayout*> layout = recordLayout(wp);
  if (layout.failed()) return layout.failure();
  const std::string argument = builderArgument(wp);
  ndxbuild::CallerChoices choices;
  choices.layout = *layout;
  // A ham waits for the answer: wp.sys in the searches' large transfers, not
  // the builder's own 16,384 bytes. The index is the same, byte for byte.
  choices.ioSize = kScanTransferSize;
  if (source.mayRefresh && !source.inMemory &&
      ndxbuild::buildIndex(argument, *wp.profile, ndxbuild::Console{}, {}, choices) == kBuilderComplete) {
    return Failure{};
  }
  // The folder cannot be written (or may not be): the same index, in memory.
  // Once there, a run stays there: the file failed it once already.
  choices.inMemory = &source.memory;
  if (ndxbuild::buildIndex(argument, *wp.profile, ndxbuild::Console{}, {}, choices) != kBuilderComplete) {
    return databaseFailure(wp);
  }
  source.inMemory = true;
  return Failure{};
}

Result<IndexFile> openRunIndex(WpFiles& wp) {
  IndexSource& source = wp.indexSource;
  if (!source.checked) {
    source.checked = true;
    if (indexOlderThanDatabase(wp)) {
      if (Failure f = refreshIndex(wp); f.failed()) return f;
    }
  }
  if (source.inMemory) return indexInMemory(source.memory, wp.index);
  return openIndex(wp.index);
}

Result<formats::WpRecord> readIndexedRecord(WpFiles& wp, const formats::IndexEntry& entry) {
  const Result<const formats::RecordLayout*> layout = recordLayout(wp);
  if (layout.failed()) return layout.failure();
  const formats::WpLayout& database = (*layout)->database;
  const int64_t size = static_cast<int64_t>(database.recordSize);
  host::File file;
  if (Failure f = failureOf(host::openFile(file, wp.wpSys, host::Access::kRead), wp.wpSys); f.failed()) return f;
  formats::WpRecord record;
  int64_t fileSize = 0;
  size_t got = 0;
  const int64_t offset = int64_t{entry.recordNumber} * size;
  Failure failure = failureOf(host::fileSize(file, fileSize), wp.wpSys);
  if (!failure.failed() && entry.recordNumber >= 0 && offset + size <= fileSize) {
    failure = failureOf(host::readAt(file, offset, record.bytes, static_cast<size_t>(size), got), wp.wpSys);
  }
  const Failure closed = failureOf(host::closeFile(file), wp.wpSys);
  if (failure.failed()) return failure;
  if (closed.failed()) return closed;
  const unsigned char* callsign = record.bytes + database.callsignOffset;
  if (got != static_cast<size_t>(size) || formats::keyBits(callsign) != formats::keyBits(entry.key)) {
    return Failure{kIndexStale, wp.index, ""};
  }
  return record;
}

}  // namespace dirserv
