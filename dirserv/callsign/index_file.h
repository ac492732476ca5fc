// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// wp_sys.ndx as the server reads it: opened for every search, entries read one
// by one by number, closed again. A failed read comes back at once, and the
// search that made it ends with it.
#include <cstdint>
#include <string>

#include "dirserv/failure.h"
#include "formats/index_entry.h"
#include "host/owned_file.h"

namespace dirserv {

struct IndexFile {
  host::OwnedFile file;
  std::string path;     // as the report names it
  int32_t entries = 0;  // N: the file size divided by 10
  // An index held in memory, read in place of the file when set.
  const std::string* memory = nullptr;
};

// Opens the file read only: the server never writes it (a fresh index takes
// its place whole, dirserv/callsign/fresh_index.h).
Result<IndexFile> openIndex(const std::string& path);
// The index held in `bytes`, for as long as they live.
IndexFile indexInMemory(const std::string& bytes, const std::string& path);
Result<formats::IndexEntry> readIndexEntry(IndexFile& index, int32_t number);
Failure closeIndex(IndexFile& index);

}  // namespace dirserv
