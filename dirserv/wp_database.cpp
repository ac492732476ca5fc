#include "dirserv/wp_database.h"

#include <string>

#include "dirserv/failure.h"
#include "dirserv/server.h"
#include "host/dos_error.h"
#include "host/file.h"
#include "host/wp_layout.h"

namespace dirserv {
namespace {

// Decides the layout from the first records and the size of the open wp.sys.
void decideLayout(host::File& file, const std::string& path, size_t ownTimeWidth) {
  unsigned char head[formats::kLayoutSampleBytes];
  size_t got = 0;
  check(host::readAt(file, 0, head, sizeof head, got), path);
  int64_t size = 0;
  check(host::fileSize(file, size), path);
  server().layout = &formats::chooseLayout(head, got, size, ownTimeWidth);
}

}  // namespace

const formats::RecordLayout& recordLayout() {
  ServerState& s = server();
  if (s.layout != nullptr) return *s.layout;
  host::WpTimeWidth width = host::wpTimeWidth();
  s.layout = &formats::layoutOfTimeWidth(width.own);
  if (!width.fromDatabase) return *s.layout;
  std::string path = wpSysPath();
  host::File file;
  int opened = host::openFile(file, path, host::Access::kRead);
  if (opened == host::kFileNotFound || opened == host::kPathNotFound) return *s.layout;
  check(opened, path);
  decideLayout(file, path, width.own);
  check(host::closeFile(file), path);
  return *s.layout;
}

formats::WpRecord readWpRecord(int32_t recordNumber) {
  ServerState& s = server();
  std::string path = wpSysPath();
  host::File file;
  check(host::openFile(file, path, host::Access::kReadWrite), path);
  // The first record read of a run tells the layout from the file it opened.
  if (s.layout == nullptr) {
    host::WpTimeWidth width = host::wpTimeWidth();
    if (width.fromDatabase) {
      decideLayout(file, path, width.own);
    } else {
      s.layout = &formats::layoutOfTimeWidth(width.own);
    }
  }
  const size_t size = s.layout->database.recordSize;
  formats::WpRecord record;
  size_t got = 0;
  if (recordNumber < 0) stopOnFailure(host::kReadFault, path);
  check(host::readAt(file, int64_t{recordNumber} * static_cast<int64_t>(size), record.bytes, size, got), path);
  if (got != size) stopOnFailure(host::kReadFault, path);
  check(host::closeFile(file), path);
  return record;
}

}  // namespace dirserv
