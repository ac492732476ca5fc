#pragma once
// The two layouts of the BBS's WP files. A BBS built with 32-bit times writes
// 194-byte WpRecords (wp.sys) and 108-byte WpUpdateRecords (fbb.wp); one built
// with 64-bit times writes 202 and 112 bytes, the same fields at other offsets.
// The text fields have the same widths in both (wp_record.h, update_record.h);
// only the offsets and the time's width differ, so a layout is plain data that
// the one encoder and decoder are handed.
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
#include <cstddef>
#include <cstdint>

namespace formats {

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
  size_t zerosOffset;  // two bytes, zero in every record
  size_t timeOffset, typeOffset, callsignOffset, homeBbsOffset, zipOffset, nameOffset, qthOffset;
};

// A database layout and the update file that goes with it: fbb.wp always
// follows the layout of wp.sys.
struct RecordLayout {
  int name;  // the WpRecord's size, as the tools name a layout: 194 or 202
  WpLayout database;
  UpdateLayout update;
};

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
constexpr size_t kMaxWpRecordSize = 202;
constexpr size_t kMaxUpdateRecordSize = 112;

// The layout of a time width in bytes: 8 gives 202/112, anything else 194/108.
const RecordLayout& layoutOfTimeWidth(size_t timeWidth);
// The layout of a name (194 or 202); null for any other.
const RecordLayout* layoutNamed(int name);

// How many of the first records of wp.sys the choice looks at.
constexpr size_t kLayoutSampleRecords = 64;
// Bytes from the start of wp.sys enough for the choice at either width.
constexpr size_t kLayoutSampleBytes = kLayoutSampleRecords * kMaxWpRecordSize;

// Whether a callsign field looks like one: its text (up to the first NUL) is
// 3 to 7 printable bytes with no blank. What follows the NUL does not count.
bool looksLikeCallsign(const unsigned char* field);

// Whether a file of records, of which `head` holds the first `size` bytes,
// fits records of `recordSize` bytes with a callsign field at
// `callsignOffset`: at least 90 % of its first whole records (up to 64) have
// one that looks like a callsign. No whole record: no fit.
bool recordsFit(const unsigned char* head, size_t size, size_t recordSize, size_t callsignOffset);
inline bool databaseFits(const unsigned char* head, size_t size, const WpLayout& layout) {
  return recordsFit(head, size, layout.recordSize, layout.callsignOffset);
}

// What told a file's layout, for the tools that show it.
enum class LayoutReason {
  kFits,         // its records fit this layout only
  kWholeRecords, // they fit both or neither; the file is whole records of this one only
  kTimes,        // they fit both or neither; read at 64-bit width their times are no times
  kOwnBoth,      // they fit both and nothing else tells: this machine's own
  kOwnNeither,   // they fit neither and nothing else tells: this machine's own
  kOwnEmpty,     // no whole record: this machine's own
};
struct LayoutChoice {
  const RecordLayout* layout;
  LayoutReason reason;
};

// The layout of a file of `fileSize` bytes (-1: not known) that begins with
// `head` (its first `size` bytes; up to kLayoutSampleBytes of them are looked
// at), wp.sys or, with `updates`, fbb.wp:
//  - the one layout its first records fit;
//  - when they fit both (a small file does whenever its first record or two
//    do: two 194-byte records read at 202 bytes show record 0 alone) or
//    neither (a file of many odd or empty callsigns): the one layout the file
//    is a whole number of records of, its size known or all of it seen
//    (`size` under kLayoutSampleBytes, which every reader takes in one
//    piece); else, all of it seen, 194/108 when, read at the 64-bit width, a
//    record's time has a non-zero upper half (a BBS's times lie before 2106;
//    a 194-byte file read so puts other bytes there);
//  - else the layout of `ownTimeWidth`.
LayoutChoice chooseLayoutOf(const unsigned char* head, size_t size, int64_t fileSize, size_t ownTimeWidth,
                            bool updates);

// The layout of the wp.sys that begins with `head`, as chooseLayoutOf tells
// it. Without `fromDatabase` (a host whose BBS has one layout only) the layout
// of `ownTimeWidth`, whatever the records hold.
const RecordLayout& chooseLayout(const unsigned char* head, size_t size, int64_t fileSize, size_t ownTimeWidth,
                                 bool fromDatabase = true);

}  // namespace formats
