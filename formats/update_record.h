// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// WpUpdateRecord: one record of fbb.wp, back to back from offset 0, in the
// layout of the database it goes with (record_layout.h: 108 bytes with 32-bit
// times, 112 with 64-bit ones). Its fields (the widths kept in record_layout.h,
// the same as in wp.sys):
//
//  field        width
//  updateTime   4/8    signed LE, seconds since 1970-01-01
//  flag           2    16-bit LE: 1 in the records the BBS makes from a WP
//                      Update, 0 in those it learns from a route line; the
//                      server leaves it 0
//  updateType     1    one character
//  callsign       7    fixed-width text
//  homeBbs       41    fixed-width text
//  zip            9    fixed-width text
//  name          13    fixed-width text
//  qth           31    fixed-width text
//
// The one encoder (the server's intakes) and decoder (wpdump) of these
// records, handed the layout.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "formats/endian.h"
#include "formats/fixed_text.h"
#include "formats/record_layout.h"

namespace formats {

// The one record buffer the intakes fill line after line; bytes behind a
// field's NUL keep what earlier lines left there, so it starts all zero. The
// first layout.recordSize bytes are the record.
struct WpUpdateRecord {
  unsigned char bytes[kMaxUpdateRecordSize] = {};
};

enum class UpdateText { kCallsign, kHomeBbs, kZip, kName, kQth };

inline size_t updateTextOffset(const UpdateLayout& l, UpdateText field) {
  switch (field) {
    case UpdateText::kCallsign: return l.callsignOffset;
    case UpdateText::kHomeBbs: return l.homeBbsOffset;
    case UpdateText::kZip: return l.zipOffset;
    case UpdateText::kName: return l.nameOffset;
    case UpdateText::kQth: break;
  }
  return l.qthOffset;
}

inline size_t updateTextWidth(UpdateText field) {
  switch (field) {
    case UpdateText::kCallsign: return kWpCallsignWidth;
    case UpdateText::kHomeBbs: return kWpHomeBbsWidth;
    case UpdateText::kZip: return kWpZipWidth;
    case UpdateText::kName: return kWpNameWidth;
    case UpdateText::kQth: break;
  }
  return kWpQthWidth;
}

// The encoder, a field at a time: the intakes fill the fields as a line's
// steps reach them, and the bytes a field's text does not reach keep what was
// there.

// Writes `text` to the field and one NUL behind it when it is shorter than
// the field (putFieldText).
// REQUIRES: text.size() <= updateTextWidth(field)
inline void putUpdateText(const UpdateLayout& l, WpUpdateRecord& r, UpdateText field, std::string_view text) {
  putFieldText(r.bytes + updateTextOffset(l, field), updateTextWidth(field), text);
}

// Copies a whole field of the same width from elsewhere, its NUL and the
// bytes behind it included.
inline void copyUpdateText(const UpdateLayout& l, WpUpdateRecord& r, UpdateText field, const unsigned char* from) {
  std::memcpy(r.bytes + updateTextOffset(l, field), from, updateTextWidth(field));
}

// REQUIRES: with a 4-byte time, `updateTime` fits 32 bits
inline void putUpdateTime(const UpdateLayout& l, WpUpdateRecord& r, int64_t updateTime) {
  encodeTime(r.bytes + l.timeOffset, l.timeWidth, updateTime);
}

inline void putUpdateType(const UpdateLayout& l, WpUpdateRecord& r, char type) {
  r.bytes[l.typeOffset] = static_cast<unsigned char>(type);
}

// The decoder: a record's fields, its texts up to their NULs and pointing
// into the record's bytes.
struct UpdateRecordView {
  int64_t updateTime;
  int flag;
  char type;
  std::string_view callsign, homeBbs, zip, name, qth;
};

// REQUIRES: `record` holds l.recordSize bytes
inline UpdateRecordView decodeUpdateRecord(const UpdateLayout& l, const unsigned char* record) {
  auto text = [&](UpdateText field) { return fieldText(record + updateTextOffset(l, field), updateTextWidth(field)); };
  return {decodeTime(record + l.timeOffset, l.timeWidth),
          record[l.zerosOffset] | record[l.zerosOffset + 1] << 8,
          static_cast<char>(record[l.typeOffset]),
          text(UpdateText::kCallsign),
          text(UpdateText::kHomeBbs),
          text(UpdateText::kZip),
          text(UpdateText::kName),
          text(UpdateText::kQth)};
}

}  // namespace formats
