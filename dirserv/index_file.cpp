#include "dirserv/index_file.h"

#include "dirserv/failure.h"
#include "dirserv/server.h"
#include "host/dos_error.h"

namespace dirserv {

void openIndex(IndexFile& index) {
  index.path = indexPath();
  check(host::openFile(index.file, index.path, host::Access::kReadWrite), index.path);
  int64_t size = 0;
  check(host::fileSize(index.file, size), index.path);
  int64_t n = size / static_cast<int64_t>(formats::kIndexEntrySize);
  index.entries = n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

formats::IndexEntry readIndexEntry(IndexFile& index, int32_t number) {
  unsigned char bytes[formats::kIndexEntrySize];
  size_t got = 0;
  if (number < 0) stopOnFailure(host::kReadFault, index.path);
  check(host::readAt(index.file, int64_t{number} * int64_t{formats::kIndexEntrySize}, bytes, sizeof bytes, got),
        index.path);
  if (got != sizeof bytes) stopOnFailure(host::kReadFault, index.path);
  return formats::decodeIndexEntry(bytes);
}

void closeIndex(IndexFile& index) { check(host::closeFile(index.file), index.path); }

}  // namespace dirserv
