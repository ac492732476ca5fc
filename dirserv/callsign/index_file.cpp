// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/callsign/index_file.h"

#include <cstring>

#include "host/dos_error.h"

namespace dirserv {

// Gives numbered index entries from either an open file or a string held by the caller. Both ways
// of opening count the whole entries, and `memory` is set only for the string; reading and closing
// branch on that pointer, so a search handles both kinds alike.
Result<IndexFile> openIndex(const std::string& path) {
  IndexFile index;
  index.path = path;
  if (Failure f = failureOf(host::openFile(*index.file, path, host::Access::kRead), path); f.failed()) return f;
  int64_t size = 0;
  if (Failure f = failureOf(host::fileSize(*index.file, size), path); f.failed()) return f;
  // Division drops a partial entry at the end: 25 bytes at 10 per entry count as 2.
  int64_t n = size / static_cast<int64_t>(formats::kIndexEntrySize);
  index.entries = n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
  return index;
}

IndexFile indexInMemory(const std::string& bytes, const std::string& path) {
  IndexFile index;
  index.path = path;
  index.memory = &bytes;
  const size_t n = bytes.size() / formats::kIndexEntrySize;
  index.entries = n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
  return index;
}

Result<formats::IndexEntry> readIndexEntry(IndexFile& index, int32_t number) {
  // Memory needs the upper bound before the copy, which would otherwise run past the string; for a
  // file, the short read below reports it.
  if (number < 0 || (index.memory != nullptr && number >= index.entries)) {
    return failureOf(host::kReadFault, index.path);
  }
  unsigned char bytes[formats::kIndexEntrySize];
  if (index.memory != nullptr) {
    std::memcpy(bytes, index.memory->data() + size_t(number) * formats::kIndexEntrySize, sizeof bytes);
    return formats::decodeIndexEntry(bytes);
  }
  size_t got = 0;
  int err = host::readAt(*index.file, int64_t{number} * int64_t{formats::kIndexEntrySize}, bytes, sizeof bytes, got);
  if (err == host::kOk && got != sizeof bytes) err = host::kReadFault;
  if (Failure f = failureOf(err, index.path); f.failed()) return f;
  return formats::decodeIndexEntry(bytes);
}

Failure closeIndex(IndexFile& index) {
  if (index.memory != nullptr) return Failure{};
  return failureOf(host::closeFile(*index.file), index.path);
}

}  // namespace dirserv
