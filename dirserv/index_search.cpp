#include "dirserv/index_search.h"

#include "dirserv/server.h"
#include "formats/index_entry.h"

namespace dirserv {

std::string_view entryPrefix(const formats::IndexEntry& entry, size_t length) {
  std::string_view text = formats::keyText(entry);
  return text.substr(0, length);
}

void binarySearch(IndexFile& index, bool byPrefix, int32_t& lastProbe) {
  ServerState& s = server();
  s.keyFound = false;
  lastProbe = -1;
  int32_t lo = 0;
  int32_t hi = index.entries - 1;
  while (!s.keyFound && lo <= hi) {
    int32_t mid = static_cast<int32_t>((int64_t{lo} + int64_t{hi}) / 2);
    s.currentEntry = readIndexEntry(index, mid);
    lastProbe = mid;
    std::string_view compared =
        byPrefix ? entryPrefix(s.currentEntry, s.searchKey.size()) : formats::keyText(s.currentEntry);
    int c = formats::compareTexts(s.searchKey, compared);
    if (c < 0) {
      hi = mid - 1;
    } else if (c > 0) {
      lo = mid + 1;
    } else {
      s.keyFound = true;
    }
  }
}

void exactSearch() {
  IndexFile index;
  openIndex(index);
  int32_t lastProbe;
  binarySearch(index, false, lastProbe);
  closeIndex(index);
}

}  // namespace dirserv
