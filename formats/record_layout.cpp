#include "formats/record_layout.h"

#include "formats/wp_record.h"

namespace formats {

const RecordLayout& layoutOfTimeWidth(size_t timeWidth) { return timeWidth == 8 ? kLayout202 : kLayout194; }

const RecordLayout* layoutNamed(int name) {
  if (name == kLayout194.name) return &kLayout194;
  if (name == kLayout202.name) return &kLayout202;
  return nullptr;
}

bool looksLikeCallsign(const unsigned char* field) {
  size_t n = 0;
  while (n < kWpCallsignWidth && field[n] != 0) {
    if (field[n] <= ' ' || field[n] >= 0x7F) return false;
    ++n;
  }
  return n >= 3;
}

bool recordsFit(const unsigned char* head, size_t size, size_t recordSize, size_t callsignOffset) {
  size_t records = size / recordSize;
  if (records > kLayoutSampleRecords) records = kLayoutSampleRecords;
  if (records == 0) return false;
  size_t good = 0;
  for (size_t i = 0; i < records; ++i) {
    if (looksLikeCallsign(head + i * recordSize + callsignOffset)) ++good;
  }
  return good * 10 >= records * 9;
}

const RecordLayout* layoutOfWholeRecords(size_t size, bool updates) {
  if (size >= kLayoutSampleBytes) return nullptr;  // not all of it seen
  auto width = [updates](const RecordLayout& l) { return updates ? l.update.recordSize : l.database.recordSize; };
  const bool whole194 = size % width(kLayout194) == 0;
  const bool whole202 = size % width(kLayout202) == 0;
  if (whole194 == whole202) return nullptr;
  return whole194 ? &kLayout194 : &kLayout202;
}

const RecordLayout& chooseLayout(const unsigned char* head, size_t size, size_t ownTimeWidth, bool fromDatabase) {
  if (!fromDatabase) return layoutOfTimeWidth(ownTimeWidth);
  bool fits194 = databaseFits(head, size, kLayout194.database);
  bool fits202 = databaseFits(head, size, kLayout202.database);
  if (fits194 && !fits202) return kLayout194;
  if (fits202 && !fits194) return kLayout202;
  if (fits194 && fits202) {
    if (const RecordLayout* whole = layoutOfWholeRecords(size, false)) return *whole;
  }
  return layoutOfTimeWidth(ownTimeWidth);
}

}  // namespace formats
