// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One reading of wp.sys for all the searches by field of a message: the file
// read from start to end through the host's file layer in transfers of
// kScanTransferSize, each whole record of the layout tried against every search. The
// index is not needed. A large file is read in parts at once, one for each
// processor (up to four), each part read and tried on the processor that
// reads it: the system's copying of the file, most of the pass's time, is
// shared out with the rest. For each search it keeps how many records matched and
// the first of them in callsign order, with their bytes, so that no record
// is read twice.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dirserv/failure.h"
#include "dirserv/field/field_search.h"
#include "formats/record_layout.h"
#include "formats/wp_record.h"

namespace dirserv {

// 256 KiB: large enough that the system's part of each read is small beside
// copying the bytes, small enough that the transfer is still in the
// processor's cache when its records are tried. (The index builder's reader
// keeps its own 16,384 bytes.)
constexpr size_t kScanTransferSize = 256 * 1024;

struct SearchHit {
  unsigned char callsign[formats::kWpCallsignWidth];  // its text, zeros behind it
  int64_t recordNumber;
  formats::WpRecord record;
};

struct SearchHits {
  int64_t count = 0;             // records that matched
  std::vector<SearchHit> first;  // the first of them (at most `keep`) in order
};

// The order of the listing: callsigns byte by byte as unsigned values, a
// callsign that begins a longer one first, as the index orders its keys;
// equal callsigns in record order.
bool listedBefore(const SearchHit& a, const SearchHit& b);

// Reads the wp.sys at `dosPath` once, as records of `layout`, and fills `hits`
// (one for each search, in their order), keeping the first `keep` matches of
// each. Returns the failure of the open, read or close that failed, if any; a
// partial last record is no record, as for the index builder. Any transfer
// size and any number of parts give the same hits (tests use small transfers,
// to cut records, and set `parts`; 0 lets the pass choose).
Failure scanDatabase(const std::string& dosPath, const formats::WpLayout& layout,
                     const std::vector<FieldSearch>& searches, size_t keep, std::vector<SearchHits>& hits,
                     size_t transferSize = kScanTransferSize, size_t parts = 0);

}  // namespace dirserv
