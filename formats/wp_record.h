#pragma once
// WpRecord: one station of wp.sys, 194 bytes, back to back from offset 0.
//
//  offset width  field
//    0      7    callsign     fixed-width text
//    7     13    name         fixed-width text
//   20      4    (unused)
//   24      4    recordTime   int32 LE, seconds since 1970-01-01
//   28      4    (unread)
//   32     41    homeBbs      fixed-width text
//   73     41    (unread)
//  114      9    zip          fixed-width text
//  123      9    (unread)
//  132     31    qth          fixed-width text
//  163     31    (unread)
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/endian.h"
#include "formats/fixed_text.h"

namespace formats {

constexpr size_t kWpRecordSize = 194;

constexpr size_t kWpCallsignOffset = 0, kWpCallsignWidth = 7;
constexpr size_t kWpNameOffset = 7, kWpNameWidth = 13;
constexpr size_t kWpTimeOffset = 24;
constexpr size_t kWpHomeBbsOffset = 32, kWpHomeBbsWidth = 41;
constexpr size_t kWpZipOffset = 114, kWpZipWidth = 9;
constexpr size_t kWpQthOffset = 132, kWpQthWidth = 31;

struct WpRecord {
  unsigned char bytes[kWpRecordSize];
};

inline std::string_view wpCallsign(const WpRecord& r) {
  return fieldText(r.bytes + kWpCallsignOffset, kWpCallsignWidth);
}
inline std::string_view wpName(const WpRecord& r) { return fieldText(r.bytes + kWpNameOffset, kWpNameWidth); }
inline int32_t wpRecordTime(const WpRecord& r) { return decodeInt32(r.bytes + kWpTimeOffset); }
inline std::string_view wpHomeBbs(const WpRecord& r) {
  return fieldText(r.bytes + kWpHomeBbsOffset, kWpHomeBbsWidth);
}
// All 41 bytes of the field, terminator and what follows it included.
inline const unsigned char* wpHomeBbsField(const WpRecord& r) { return r.bytes + kWpHomeBbsOffset; }
inline std::string_view wpZip(const WpRecord& r) { return fieldText(r.bytes + kWpZipOffset, kWpZipWidth); }
inline std::string_view wpQth(const WpRecord& r) { return fieldText(r.bytes + kWpQthOffset, kWpQthWidth); }

}  // namespace formats
