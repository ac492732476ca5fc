// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/update/update_fields.h"

#include <optional>

#include "dirserv/bbs/bbs_files.h"
#include "dirserv/callsign/callsign_search.h"
#include "formats/update_record.h"
#include "formats/wp_record.h"

namespace dirserv {

void putUpdateField(UpdateRun& run, formats::UpdateText field, std::string_view text) {
  formats::putUpdateText(*run.layout, run.record, field, text);
}

Result<bool> expandHomeBbs(UpdateRun& run, std::string_view key) {
  WpFiles& wp = *run.wp;
  // Looked up again in a fresh index when the entry found names another
  // station's record.
  for (;;) {
    Result<IndexFile> index = openRunIndex(wp);
    if (index.failed()) return index.failure();
    const Result<std::optional<formats::IndexEntry>> found = exactSearch(*index, key);
    if (found.failed()) return found.failure();
    if (Failure f = closeIndex(*index); f.failed()) return f;
    if (!*found) return false;
    const Result<formats::WpRecord> record = readIndexedRecord(wp, **found);
    if (record.failure().code == kIndexStale) {
      if (Failure f = refreshIndex(wp); f.failed()) return f;
      continue;
    }
    if (record.failed()) return record.failure();
    formats::copyUpdateText(*run.layout, run.record, formats::UpdateText::kHomeBbs,
                            formats::wpHomeBbsField(wp.layout->database, *record));
    return true;
  }
}

void putUpdateTypeAndTime(UpdateRun& run, char type, int32_t updateTime) {
  formats::putUpdateType(*run.layout, run.record, type);
  formats::putUpdateTime(*run.layout, run.record, updateTime);
}

}  // namespace dirserv
