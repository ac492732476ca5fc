// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/update_fields.h"

#include <cstring>
#include <optional>

#include "dirserv/fresh_index.h"
#include "dirserv/index_file.h"
#include "dirserv/index_search.h"
#include "dirserv/wp_database.h"
#include "formats/endian.h"
#include "formats/fixed_text.h"
#include "formats/update_record.h"
#include "formats/wp_record.h"

namespace dirserv {

void putUpdateField(UpdateRun& run, size_t offset, size_t width, std::string_view text) {
  formats::putFieldText(run.record.bytes + offset, width, text);
}

bool expandHomeBbs(UpdateRun& run, std::string_view key) {
  WpFiles& wp = *run.wp;
  // Looked up again in a fresh index when the entry found names another
  // station's record.
  for (;;) {
    IndexFile index;
    if ((run.failure = openRunIndex(wp, index)).failed()) return false;
    std::optional<formats::IndexEntry> found = exactSearch(index, key);
    if ((run.failure = index.failure).failed()) return false;
    if ((run.failure = closeIndex(index)).failed()) return false;
    if (!found) return false;
    IndexedRecord read = readIndexedRecord(wp, *found);
    if (read.failure.code == kIndexStale) {
      if ((run.failure = refreshIndex(wp)).failed()) return false;
      continue;
    }
    if ((run.failure = read.failure).failed()) return false;
    std::memcpy(run.record.bytes + run.layout->homeBbsOffset,
                formats::wpHomeBbsField(wp.layout->database, read.record), formats::kWpHomeBbsWidth);
    return true;
  }
}

void putUpdateTypeAndTime(UpdateRun& run, char type, int32_t updateTime) {
  run.record.bytes[run.layout->typeOffset] = static_cast<unsigned char>(type);
  formats::encodeTime(run.record.bytes + run.layout->timeOffset, run.layout->timeWidth, updateTime);
}

}  // namespace dirserv
