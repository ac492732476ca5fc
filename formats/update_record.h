// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// WpUpdateRecord: one record of fbb.wp, back to back from offset 0, in the
// layout of the database it goes with (record_layout.h: 108 bytes with 32-bit
// times, 112 with 64-bit ones). Its fields (the widths kept in record_layout.h,
// the same as in wp.sys):
//
//  field        width
//  updateTime   4/8    signed LE, seconds since 1970-01-01
//  (zeros)        2    always 0
//  updateType     1    one character
//  callsign       7    fixed-width text
//  homeBbs       41    fixed-width text
//  zip            9    fixed-width text
//  name          13    fixed-width text
//  qth           31    fixed-width text
#include <cstddef>

#include "formats/record_layout.h"

namespace formats {

// The one record buffer the intakes fill line after line; bytes behind a
// field's NUL keep what earlier lines left there, so it starts all zero. The
// first layout.recordSize bytes are the record.
struct WpUpdateRecord {
  unsigned char bytes[kMaxUpdateRecordSize] = {};
};

}  // namespace formats
