// SPDX-License-Identifier: GPL-2.0-or-later
#include "dirserv/update/update_fields.h"

#include <cstring>
#include <optional>

#include "dirserv/bbs/bbs_files.h"
#include "dirserv/callsign/callsign_search.h"
#include "formats/endian.h"
#include "formats/fixed_text.h"
#include "formats/update_record.h"
#include "formats/wp_record.h"

namespace dirserv {

void putUpdateField(UpdateRun& run, size_t offset, size_t width, std::string_view text) {
  formats::putFieldText(run.record.bytes + offset, width, text);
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
    std::memcpy(run.record.bytes + run.layout->homeBbsOffset,
                formats::wpHomeBbsField(wp.layout->database, *record), formats::kUpdHomeBbsWidth);
    return true;
  }
}

void putUpdateTypeAndTime(UpdateRun& run, char type, int32_t updateTime) {
  run.record.bytes[run.layout->typeOffset] = static_cast<unsigned char>(type);
  formats::encodeTime(run.record.bytes + run.layout->timeOffset, run.layout->timeWidth, updateTime);
}

}  // namespace dirserv
