// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The two layouts of the BBS's WP files. A BBS built with 32-bit times writes
// 194-byte WpRecords (wp.sys) and 108-byte WpUpdateRecords (fbb.wp); one built
// with 64-bit times writes 202 and 112 bytes, the same fields at other offsets.
// The text fields have the same widths in both layouts and in both files (the
// constants below); only the offsets and the time's width differ, so a layout
// is plain data that the one encoder and decoder are handed.
//
// WpRecord                              WpUpdateRecord
//  field         194 @   202 @          field        108 @   112 @
//  callsign  7     0       0            updateTime     0       0   (4 or 8 bytes)
//  name     13     7       7            two zeros      4       8
//  (free)         20      20            updateType     6      10
//  (flag)          -      21            callsign  7    7      11
//  (count)         -      22 (16 bits)  homeBbs  41   14      18
//  recordTime     24      24            zip       9   55      59
//  (later time)   28      32            name     13   64      68
//  homeBbs  41    32      40            qth      31   77      81
//  (later)        73      81
//  zip       9   114     122
//  (later)       123     131
//  qth      31   132     140
//  (later)       163     171
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace formats {

// The widths of the text fields of wp.sys and fbb.wp records, fixed-width
// text (fixed_text.h). Compatibility: the BBS reads and writes these widths.
constexpr size_t kWpCallsignWidth = 7;
constexpr size_t kWpNameWidth = 13;
constexpr size_t kWpHomeBbsWidth = 41;
constexpr size_t kWpZipWidth = 9;
constexpr size_t kWpQthWidth = 31;

struct WpLayout {
  size_t recordSize;
  size_t timeWidth;  // bytes of recordTime and its later copy: 4 or 8
  size_t callsignOffset, nameOffset, timeOffset, homeBbsOffset, zipOffset, qthOffset;
  // The later block of each of time, homeBbs, zip and qth, which no program reads.
  size_t laterTimeOffset, laterHomeBbsOffset, laterZipOffset, laterQthOffset;
};

struct UpdateLayout {
  size_t recordSize;
  size_t timeWidth;   // bytes of updateTime: 4 or 8
  // The BBS's 16-bit word: 1 in the records it makes from a WP Update, 0 in
  // those it learns from a route line. The server writes 0.
  size_t zerosOffset;
  size_t timeOffset, typeOffset, callsignOffset, homeBbsOffset, zipOffset, nameOffset, qthOffset;
};

// A database layout and the update file that goes with it: fbb.wp always
// follows the layout of wp.sys.
struct RecordLayout {
  int name;  // the WpRecord's size, as the tools name a layout: 194 or 202
  WpLayout database;
  UpdateLayout update;
};

// Compatibility: the BBS writes and reads these offsets; wp.sys and fbb.wp on
// every station stay in them.
inline constexpr RecordLayout kLayout194 = {
    194,
    {194, 4, 0, 7, 24, 32, 114, 132, 28, 73, 123, 163},
    {108, 4, 4, 0, 6, 7, 14, 55, 64, 77},
};

inline constexpr RecordLayout kLayout202 = {
    202,
    {202, 8, 0, 7, 24, 40, 122, 140, 32, 81, 131, 171},
    {112, 8, 8, 0, 10, 11, 18, 59, 68, 81},
};

// The largest record of either layout, for buffers that take both.
constexpr size_t kMaxWpRecordSize = std::max(kLayout194.database.recordSize, kLayout202.database.recordSize);
constexpr size_t kMaxUpdateRecordSize = std::max(kLayout194.update.recordSize, kLayout202.update.recordSize);

// The layout of a time width in bytes: 8 gives 202/112, anything else 194/108.
const RecordLayout& layoutOfTimeWidth(size_t timeWidth);
// The layout of a name (194 or 202); null for any other.
const RecordLayout* layoutNamed(int name);

// Which layout a directory's files are in: formats/layout_choice.h.

}  // namespace formats
