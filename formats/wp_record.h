// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// WpRecord: one station of wp.sys, back to back from offset 0, in one of the
// two layouts of record_layout.h (194 bytes with 32-bit times, 202 with
// 64-bit ones). The fields the programs read (their widths are kept in
// record_layout.h):
//
//  field        width
//  callsign       7    fixed-width text
//  name          13    fixed-width text
//  recordTime   4/8    signed LE, seconds since 1970-01-01
//  homeBbs       41    fixed-width text
//  zip            9    fixed-width text
//  qth           31    fixed-width text
//
// Each of recordTime, homeBbs, zip and qth has a later block of the same
// width that no program reads; the fields are always taken at their first place.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/endian.h"
#include "formats/fixed_text.h"
#include "formats/record_layout.h"

namespace formats {

// The bytes of one record; the first layout.recordSize of them are its record.
struct WpRecord {
  unsigned char bytes[kMaxWpRecordSize];
};

inline std::string_view wpCallsign(const WpLayout& l, const WpRecord& r) {
  return fieldText(r.bytes + l.callsignOffset, kWpCallsignWidth);
}
inline std::string_view wpName(const WpLayout& l, const WpRecord& r) {
  return fieldText(r.bytes + l.nameOffset, kWpNameWidth);
}
inline int64_t wpRecordTime(const WpLayout& l, const WpRecord& r) {
  return decodeTime(r.bytes + l.timeOffset, l.timeWidth);
}
inline std::string_view wpHomeBbs(const WpLayout& l, const WpRecord& r) {
  return fieldText(r.bytes + l.homeBbsOffset, kWpHomeBbsWidth);
}
// All 41 bytes of the field, terminator and what follows it included.
inline const unsigned char* wpHomeBbsField(const WpLayout& l, const WpRecord& r) {
  return r.bytes + l.homeBbsOffset;
}
inline std::string_view wpZip(const WpLayout& l, const WpRecord& r) {
  return fieldText(r.bytes + l.zipOffset, kWpZipWidth);
}
inline std::string_view wpQth(const WpLayout& l, const WpRecord& r) {
  return fieldText(r.bytes + l.qthOffset, kWpQthWidth);
}

}  // namespace formats
