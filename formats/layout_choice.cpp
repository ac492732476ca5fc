// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/layout_choice.h"

#include <cstring>

#include "formats/endian.h"
#include "formats/wp_record.h"

namespace formats {
namespace {

// 1990-01-01: the BBS keeps no earlier time.
constexpr uint32_t kEarliestTime = 631152000;

// A callsign: 3 to 7 letters (of either case) and digits.
bool callsignByte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// A home BBS: printable, no blank.
bool addressByte(unsigned char c) { return c > ' ' && c < 0x7F; }
// A first name: letters, 8-bit ones too, and what joins them.
bool nameByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80 || c == ' ' || c == '-' || c == '.' ||
         c == '\'';
}
// A postal code: letters, digits and what joins them.
bool zipByte(unsigned char c) { return callsignByte(c) || c == ' ' || c == '-' || c == '.' || c == '/'; }
// A place: any text without control bytes. 8-bit characters are kept as stored.
bool textByte(unsigned char c) { return c >= ' ' && c != 0x7F; }

// The text up to the first NUL: its bytes all pass `ok`.
bool textFits(const unsigned char* field, size_t width, bool (*ok)(unsigned char)) {
  for (size_t i = 0; i < width && field[i] != 0; ++i) {
    if (!ok(field[i])) return false;
  }
  return true;
}

// A time of the BBS: 0 or from 1990 on; at 64 bits, the upper half zero.
bool timeFits(const unsigned char* p, size_t width) {
  if (width == 8 && (p[4] | p[5] | p[6] | p[7]) != 0) return false;
  const uint32_t t = static_cast<uint32_t>(decodeInt32(p));
  return t == 0 || t >= kEarliestTime;
}

// The vote of one record read in layout `l`, of which `size` bytes are
// there (fewer than a record: the start of one a crash cut short); only the
// fields that lie whole in them count. +1 when every field reads as the BBS
// writes it, -1 when one does not, 0 for a free record (empty callsign).
int recordVote(const unsigned char* r, size_t size, const WpLayout& l) {
  if (size < kWpCallsignWidth || r[l.callsignOffset] == 0) return 0;
  size_t length = 0;
  while (length < kWpCallsignWidth && r[length] != 0) {
    if (!callsignByte(r[length])) return -1;
    ++length;
  }
  if (length < 3) return -1;
  const struct {
    size_t offset, width;
    bool (*ok)(unsigned char);
  } texts[] = {
      {l.nameOffset, kWpNameWidth, nameByte},           {l.homeBbsOffset, kWpHomeBbsWidth, addressByte},
      {l.laterHomeBbsOffset, kWpHomeBbsWidth, textByte}, {l.zipOffset, kWpZipWidth, zipByte},
      {l.laterZipOffset, kWpZipWidth, zipByte},        {l.qthOffset, kWpQthWidth, textByte},
      {l.laterQthOffset, kWpQthWidth, textByte},
  };
  for (const auto& t : texts) {
    if (t.offset + t.width <= size && !textFits(r + t.offset, t.width, t.ok)) return -1;
  }
  for (size_t at : {l.timeOffset, l.laterTimeOffset}) {
    if (at + l.timeWidth <= size && !timeFits(r + at, l.timeWidth)) return -1;
  }
  // Too little of a record to read right by more than chance.
  return size < l.timeOffset + l.timeWidth ? 0 : 1;
}

const RecordLayout* const kBoth[2] = {&kLayout194, &kLayout202};

struct Tally {
  // At 194 and 202 bytes: the records that read right, and those that do not.
  int64_t fit[2] = {0, 0}, misfit[2] = {0, 0};
  bool anyCallsign = false;
};

// Weighs the records of a block that starts on a record at both widths;
// `atEnd`: the block ends the file, and a partial record there counts.
void weighBlock(Tally& tally, const unsigned char* block, size_t size, bool atEnd) {
  for (int w = 0; w < 2; ++w) {
    const WpLayout& l = kBoth[w]->database;
    for (size_t at = 0; at < size; at += l.recordSize) {
      const size_t there = size - at < l.recordSize ? size - at : l.recordSize;
      if (there < l.recordSize && !atEnd) break;
      if (there >= kWpCallsignWidth && block[at] != 0) tally.anyCallsign = true;
      const int vote = recordVote(block + at, there, l);
      if (vote > 0) ++tally.fit[w];
      if (vote < 0) ++tally.misfit[w];
    }
  }
}

// Which width's records read right in the greater share, then in the
// greater number: 0 (194), 1 (202), or -1 when both are even. Two widths read different numbers of
// records from one file, so shares, not counts, are weighed.
int betterShare(const int64_t fit[2], const int64_t misfit[2]) {
  // (fit0 - misfit0) / n0 against (fit1 - misfit1) / n1, without dividing.
  const int64_t n0 = fit[0] + misfit[0], n1 = fit[1] + misfit[1];
  const int64_t a = (fit[0] - misfit[0]) * (n1 == 0 ? 1 : n1), b = (fit[1] - misfit[1]) * (n0 == 0 ? 1 : n0);
  if (a != b) return a > b ? 0 : 1;
  // Even shares (all read right at both, as a few records may): the more.
  return fit[0] == fit[1] ? -1 : fit[0] > fit[1] ? 0 : 1;
}

// Whether the records read so far tell beyond doubt: one width has
// kDecisiveLead records more that read right, and the other reads right in
// at most half the share.
bool decisive(const Tally& t) {
  for (int w = 0; w < 2; ++w) {
    const int o = 1 - w;
    const int64_t n = t.fit[w] + t.misfit[w], m = t.fit[o] + t.misfit[o];
    if (t.fit[w] - t.fit[o] < kDecisiveLead || t.misfit[w] * 8 > n) continue;
    if (m == 0 || t.fit[o] * 2 <= m) return true;
  }
  return false;
}

// Which of the two record sizes `size` is a whole number of, when only one.
const RecordLayout* wholeIn(int64_t size, int64_t size194, int64_t size202) {
  if (size <= 0) return nullptr;
  const bool whole194 = size % size194 == 0, whole202 = size % size202 == 0;
  if (whole194 == whole202) return nullptr;
  return whole194 ? &kLayout194 : &kLayout202;
}

}  // namespace

LayoutChoice chooseLayout(int64_t wpSysSize, ByteReader wpSys, SizeProbe fbbWp, size_t ownTimeWidth,
                          bool fromDatabase) {
  LayoutChoice c = {&layoutOfTimeWidth(ownTimeWidth), LayoutSign::kOwnHost, 0, 0, 0};
  if (!fromDatabase) return c;
  Tally tally;
  unsigned char block[kLayoutBlockBytes];
  for (int64_t offset = 0; offset < wpSysSize; offset += static_cast<int64_t>(kLayoutBlockBytes)) {
    const int64_t left = wpSysSize - offset;
    const size_t want = left < static_cast<int64_t>(kLayoutBlockBytes) ? static_cast<size_t>(left) : kLayoutBlockBytes;
    const size_t got = wpSys.readAt(wpSys.context, offset, block, want);
    c.bytesRead += static_cast<int64_t>(got);
    weighBlock(tally, block, got, got < kLayoutBlockBytes);
    if (got < want || decisive(tally)) break;  // a failure (the reader's caller reports it), or enough
  }
  c.votes194 = tally.fit[0] - tally.misfit[0];
  c.votes202 = tally.fit[1] - tally.misfit[1];
  const RecordLayout* bySize = wholeIn(wpSysSize, 194, 202);
  if (tally.anyCallsign) {
    // The BBS writes whole records: a size that is whole at one width only
    // counts as one more record that reads right there.
    const int byRecords = betterShare(tally.fit, tally.misfit);
    for (int w = 0; w < 2; ++w) tally.fit[w] += bySize == kBoth[w] ? 1 : 0;
    const int better = betterShare(tally.fit, tally.misfit);
    if (better >= 0) {
      c.layout = kBoth[better];
      c.sign = byRecords == better ? LayoutSign::kRecords : LayoutSign::kWholeRecords;
      return c;
    }
  }
  // Even: the sizes. A wp.sys of free records only says less than the fbb.wp
  // the BBS has been writing beside it.
  const RecordLayout* byUpdates = wholeIn(fbbWp.size(fbbWp.context), 108, 112);
  const RecordLayout* first = tally.anyCallsign ? bySize : byUpdates;
  const RecordLayout* second = tally.anyCallsign ? byUpdates : bySize;
  if (const RecordLayout* told = first != nullptr ? first : second) {
    c.layout = told;
    c.sign = (told == first) == tally.anyCallsign ? LayoutSign::kWholeRecords : LayoutSign::kUpdateFile;
  } else {
    c.sign = wpSysSize < 194 ? LayoutSign::kOwnNoFile : tally.anyCallsign ? LayoutSign::kOwnEven : LayoutSign::kOwnFreeOnly;
  }
  return c;
}

namespace {

struct Bytes {
  const unsigned char* data;
  size_t size;
  int64_t fbbWpSize;
};

int64_t sizeGiven(void* context) { return static_cast<const Bytes*>(context)->fbbWpSize; }

size_t readBytes(void* context, int64_t offset, unsigned char* to, size_t size) {
  const Bytes& b = *static_cast<const Bytes*>(context);
  const size_t at = static_cast<size_t>(offset);
  if (at >= b.size) return 0;
  const size_t n = b.size - at < size ? b.size - at : size;
  std::memcpy(to, b.data + at, n);
  return n;
}

}  // namespace

LayoutChoice chooseLayoutOfBytes(const unsigned char* wpSys, size_t size, int64_t fbbWpSize, size_t ownTimeWidth,
                                 bool fromDatabase) {
  Bytes bytes = {wpSys, size, fbbWpSize};
  return chooseLayout(static_cast<int64_t>(size), {&bytes, readBytes}, {&bytes, sizeGiven}, ownTimeWidth,
                      fromDatabase);
}

const char* layoutSignText(LayoutSign sign) {
  switch (sign) {
    case LayoutSign::kRecords: return "its records read right at this width";
    case LayoutSign::kWholeRecords: return "its records read alike; its size is whole records of this width";
    case LayoutSign::kUpdateFile: return "wp.sys tells nothing; fbb.wp is whole records of this width";
    case LayoutSign::kOwnNoFile: return "this machine's own: no wp.sys, or an empty one";
    case LayoutSign::kOwnFreeOnly: return "this machine's own: wp.sys holds free records only";
    case LayoutSign::kOwnEven: return "this machine's own: its records read alike at both widths";
    case LayoutSign::kOwnHost: break;
  }
  return "the only one of this host's BBS";
}

}  // namespace formats
