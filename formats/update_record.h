#pragma once
// WpUpdateRecord: one record of fbb.wp, 108 bytes, back to back from offset 0.
//
//  offset width  field
//    0      4    updateTime   int32 LE, seconds since 1970-01-01
//    4      1    (always 0)
//    5      1    (always 0)
//    6      1    updateType   one character
//    7      7    callsign     fixed-width text
//   14     41    homeBbs      fixed-width text
//   55      9    zip          fixed-width text
//   64     13    name         fixed-width text
//   77     31    qth          fixed-width text
#include <cstddef>

namespace formats {

constexpr size_t kUpdateRecordSize = 108;

constexpr size_t kUpdTimeOffset = 0;
constexpr size_t kUpdTypeOffset = 6;
constexpr size_t kUpdCallsignOffset = 7, kUpdCallsignWidth = 7;
constexpr size_t kUpdHomeBbsOffset = 14, kUpdHomeBbsWidth = 41;
constexpr size_t kUpdZipOffset = 55, kUpdZipWidth = 9;
constexpr size_t kUpdNameOffset = 64, kUpdNameWidth = 13;
constexpr size_t kUpdQthOffset = 77, kUpdQthWidth = 31;

// The one record buffer the intakes fill line after line; bytes behind a
// field's NUL keep what earlier lines left there, so it starts all zero.
struct WpUpdateRecord {
  unsigned char bytes[kUpdateRecordSize] = {};
};

}  // namespace formats
