// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/wpdump/record_file.h"

#include <vector>

#include "host/path.h"
#include "tools/wpdump/output.h"

namespace wpdump {
namespace {

constexpr size_t kRecordsPerRead = 4096;

}  // namespace

bool openRecordFile(RecordFile& f, const std::string& path, Output& output) {
  f.path = path;
  // The path as given first; failing that, its names matched without regard
  // to case, as the programs match them (ndxbuild spells a new index WP_SYS.NDX).
  int err = host::openHostFile(f.file, path, host::Access::kRead);
  if (err == host::kFileNotFound || err == host::kPathNotFound) {
    std::string matched = host::hostPath(path);
    if (matched != path) err = host::openHostFile(f.file, matched, host::Access::kRead);
  }
  if (err != host::kOk) {
    putErr(output, "wpdump: cannot open " + path + ": " + describeError(err) + "\n");
    return false;
  }
  if ((err = host::fileSize(f.file, f.size)) != host::kOk) {
    putErr(output, "wpdump: cannot take the size of " + path + ": " + describeError(err) + "\n");
    host::closeFile(f.file);
    return false;
  }
  return true;
}

bool readRecords(RecordFile& f, size_t recordSize, const std::function<void(const unsigned char*, int64_t)>& visit,
                 size_t& partial, Output& output) {
  std::vector<unsigned char> buffer(recordSize * kRecordsPerRead);
  int64_t number = 0;
  partial = 0;
  for (;;) {
    size_t got = 0;
    if (int err = host::readNext(f.file, buffer.data(), buffer.size(), got)) {
      putErr(output, "wpdump: cannot read " + f.path + ": " + describeError(err) + "\n");
      host::closeFile(f.file);
      return false;
    }
    size_t whole = got / recordSize;
    for (size_t i = 0; i < whole; ++i) visit(buffer.data() + i * recordSize, number++);
    if (got < buffer.size()) {  // readNext fills the buffer unless the file ends
      partial = got - whole * recordSize;
      break;
    }
  }
  host::closeFile(f.file);
  return true;
}

}  // namespace wpdump
