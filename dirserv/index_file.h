#pragma once
// wp_sys.ndx as the server reads it: opened for every search, entries read one
// by one by number, closed again. Failures stop the run by the failure rule.
#include <cstdint>
#include <string>

#include "formats/index_entry.h"
#include "host/file.h"

namespace dirserv {

struct IndexFile {
  host::File file;
  std::string path;     // as the report names it
  int32_t entries = 0;  // N: the file size divided by 10
};

void openIndex(IndexFile& index);
formats::IndexEntry readIndexEntry(IndexFile& index, int32_t number);
void closeIndex(IndexFile& index);

}  // namespace dirserv
