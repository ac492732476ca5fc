// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/update_fields.h"

#include <optional>

#include "dirserv/fresh_index.h"
#include "dirserv/index_file.h"
#include "dirserv/index_search.h"
#include "dirserv/wp_database.h"
#include "formats/update_record.h"
#include "formats/wp_record.h"

namespace dirserv {

void putUpdateField(UpdateRun& run, formats::UpdateText field, std::string_view text) {
  formats::putUpdateText(*run.layout, run.record, field, text);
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
    formats::copyUpdateText(*run.layout, run.record, formats::UpdateText::kHomeBbs,
                            formats::wpHomeBbsField(wp.layout->database, read.record));
    return true;
  }
}

void putUpdateTypeAndTime(UpdateRun& run, char type, int32_t updateTime) {
  formats::putUpdateType(*run.layout, run.record, type);
  formats::putUpdateTime(*run.layout, run.record, updateTime);
}

}  // namespace dirserv
