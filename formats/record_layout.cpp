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

namespace {

size_t recordSizeOf(const RecordLayout& l, bool updates) {
  return updates ? l.update.recordSize : l.database.recordSize;
}

bool fits(const unsigned char* head, size_t size, const RecordLayout& l, bool updates) {
  return updates ? recordsFit(head, size, l.update.recordSize, l.update.callsignOffset)
                 : recordsFit(head, size, l.database.recordSize, l.database.callsignOffset);
}

// Whether the first whole records, read in the 64-bit layout, all hold times
// whose upper 32 bits are zero.
bool wideTimesFit(const unsigned char* head, size_t size, bool updates) {
  const size_t recordSize = recordSizeOf(kLayout202, updates);
  const size_t timeOffset = updates ? kLayout202.update.timeOffset : kLayout202.database.timeOffset;
  size_t records = size / recordSize;
  if (records > kLayoutSampleRecords) records = kLayoutSampleRecords;
  for (size_t i = 0; i < records; ++i) {
    const unsigned char* upper = head + i * recordSize + timeOffset + 4;
    if ((upper[0] | upper[1] | upper[2] | upper[3]) != 0) return false;
  }
  return true;
}

}  // namespace

LayoutChoice chooseLayoutOf(const unsigned char* head, size_t size, int64_t fileSize, size_t ownTimeWidth,
                            bool updates) {
  const RecordLayout* own = &layoutOfTimeWidth(ownTimeWidth);
  const bool fits194 = fits(head, size, kLayout194, updates);
  const bool fits202 = fits(head, size, kLayout202, updates);
  if (fits194 != fits202) return {fits194 ? &kLayout194 : &kLayout202, LayoutReason::kFits};
  if (size < recordSizeOf(kLayout194, updates)) return {own, LayoutReason::kOwnEmpty};
  const bool allSeen = size < kLayoutSampleBytes;
  if (fileSize < 0 && allSeen) fileSize = static_cast<int64_t>(size);
  if (fileSize >= 0) {
    const bool whole194 = fileSize % static_cast<int64_t>(recordSizeOf(kLayout194, updates)) == 0;
    const bool whole202 = fileSize % static_cast<int64_t>(recordSizeOf(kLayout202, updates)) == 0;
    if (whole194 != whole202) return {whole194 ? &kLayout194 : &kLayout202, LayoutReason::kWholeRecords};
  }
  if (allSeen && !wideTimesFit(head, size, updates)) return {&kLayout194, LayoutReason::kTimes};
  return {own, fits194 ? LayoutReason::kOwnBoth : LayoutReason::kOwnNeither};
}

const RecordLayout& chooseLayout(const unsigned char* head, size_t size, int64_t fileSize, size_t ownTimeWidth,
                                 bool fromDatabase) {
  if (!fromDatabase) return layoutOfTimeWidth(ownTimeWidth);
  return *chooseLayoutOf(head, size, fileSize, ownTimeWidth, false).layout;
}

}  // namespace formats
