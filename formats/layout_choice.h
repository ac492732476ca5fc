// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Which of the two record layouts (record_layout.h) a BBS's WP files are in,
// told from wp.sys itself, structure before plausibility. The BBS writes each
// record whole, so a file read at its own width shows, record after record,
// what its writing fixes: texts at their fields' starts, with no control
// byte; at 202 bytes the upper halves of
// both times zero (every time from 1970 to 2106; all ones before 1970); the
// later copies of home BBS, zip and QTH often the same as the first. Read at
// the other width, fields fall on other bytes, and most records start in the
// padding or the tail of another. A time's value and the callsign's bytes
// are no sign: machines without a clock write 1970, wrong clocks any time,
// and damaged files any callsign.
//
// Only as much of wp.sys is read as the choice needs: blocks of
// kLayoutBlockBytes, whole records at both widths, until one width reads
// right beyond doubt in kDecisiveLead records, or the file ends.
#include <cstddef>
#include <cstdint>

#include "formats/record_layout.h"

namespace formats {

// 101 records of 194 bytes, 97 of 202: a block ends on a record at both widths.
constexpr size_t kLayoutBlockBytes = 19594;
// Records that read right beyond doubt at one width, after which reading stops.
constexpr int64_t kDecisiveLead = 32;

// Reads wp.sys for the choice: up to `size` bytes at `offset` into `to`,
// returning how many came. Fewer than asked only at the end of the file or
// on a failure, which the reader keeps for its caller to report.
struct ByteReader {
  void* context;
  size_t (*readAt)(void* context, int64_t offset, unsigned char* to, size_t size);
};

// Takes the size of fbb.wp, -1 when there is none; asked only when wp.sys
// tells nothing. Its records are never read.
struct SizeProbe {
  void* context;
  int64_t (*size)(void* context);
};

// What told the layout, for the tools that show it.
enum class LayoutSign {
  kRecords,       // the records read as a BBS's records in this layout better
  kWholeRecords,  // wp.sys is whole records of this width only, and its records
                  // tell nothing, or the other width not beyond doubt
  kUpdateFile,    // wp.sys gives no sign; fbb.wp is whole records of this width only
  kOwnNoFile,     // no wp.sys, or an empty one, and no sign from fbb.wp
  kOwnFreeOnly,   // only free records (empty callsigns), and no sign from sizes
  kOwnEven,       // the records read alike at both widths and no size tells
  kOwnHost,       // this host's BBS has one layout only
};

struct LayoutChoice {
  const RecordLayout* layout;
  LayoutSign sign;
  // The records' votes at each width: +1 for a record that reads as the BBS
  // writes one, -1 for one that does not, 0 for a free one (and for one of
  // zeros only, or a part that ends before its first time).
  int64_t votes194, votes202;
  int64_t bytesRead;
  // The layout the records alone tell (194 or 202), 0 when they read alike
  // or hold no station.
  int recordsTell;
};

// The layout of the WP files of one directory.
//  wpSysSize: bytes of wp.sys, -1 when there is none; wpSys reads it.
//  fbbWp: the size of fbb.wp, asked for only when wp.sys tells nothing.
//  ownTimeWidth, fromDatabase: as formats/bbs_profile.h gives them.
// A wp.sys of whole records of one width only is read at that width unless
// its records tell the other beyond doubt; else its records decide. A wp.sys
// that tells nothing (shorter than a record, free records only, records that
// read alike) takes fbb.wp's record size when it is whole records of one
// size only; only then the layout of ownTimeWidth.
LayoutChoice chooseLayout(int64_t wpSysSize, ByteReader wpSys, SizeProbe fbbWp, size_t ownTimeWidth,
                          bool fromDatabase);

// The same for a wp.sys held whole in memory (tests, the fuzz harness).
LayoutChoice chooseLayoutOfBytes(const unsigned char* wpSys, size_t size, int64_t fbbWpSize, size_t ownTimeWidth,
                                 bool fromDatabase);

// The layout fbb.wp's size tells: whole records of 108 or 112 bytes only;
// null for any other size, none (-1) or an empty file.
const RecordLayout* updateFileLayout(int64_t fbbWpSize);

// A few words on what told it, for wpdump's summary.
const char* layoutSignText(LayoutSign sign);

}  // namespace formats
