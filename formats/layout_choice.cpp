// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/layout_choice.h"

#include <cstring>

#include "formats/endian.h"
#include "formats/fixed_text.h"
#include "formats/wp_record.h"

namespace formats {
namespace {

// A control byte: no text the BBS keeps holds one.
bool controlByte(unsigned char c) { return (c > 0 && c < ' ') || c == 0x7F; }

// The text up to the first NUL holds no control byte.
bool isText(const unsigned char* field, size_t width) {
  for (size_t i = 0; i < width && field[i] != 0; ++i) {
    if (controlByte(field[i])) return false;
  }
  return true;
}

// A 64-bit time of the BBS: its upper half zero (every time from 1970 to
// 2106), or all ones under a lower half with its top bit set (before 1970).
bool upperHalfFits(const unsigned char* p) {
  const uint32_t upper = static_cast<uint32_t>(decodeInt32(p + 4));
  return upper == 0 || (upper == 0xFFFFFFFFu && (p[3] & 0x80) != 0);
}

enum class Reading { kNothing, kRight, kFree, kWrong };

struct RecordSigns {
  Reading reading = Reading::kNothing;
  bool timeShown = false;    // 202: a time in a lower half, zeros in the upper
  bool copiesAgree = false;  // a home BBS, zip or QTH the same in its later copy
};

// One record read in layout `l`, of which `size` bytes are there (fewer than
// a record: the start of one a crash cut short); only the fields that lie
// whole in them count, and a part that ends before the first time, or a
// record of zeros only, tells nothing. Right: every field reads as the
// BBS writes one (whatever the callsign holds); free: the same with an empty
// callsign; wrong: a field that the BBS never writes so.
RecordSigns readRecord(const unsigned char* r, size_t size, const WpLayout& l) {
  RecordSigns signs;
  if (size < l.timeOffset + l.timeWidth) return signs;  // the name, at least, lies whole before it
  bool zeros = true;
  for (size_t i = 0; i < size && zeros; ++i) zeros = r[i] == 0;
  if (zeros) return signs;
  const struct {
    size_t offset, width;
  } texts[] = {
      {l.nameOffset, kWpNameWidth}, {l.homeBbsOffset, kWpHomeBbsWidth}, {l.laterHomeBbsOffset, kWpHomeBbsWidth},
      {l.zipOffset, kWpZipWidth},   {l.laterZipOffset, kWpZipWidth},    {l.qthOffset, kWpQthWidth},
      {l.laterQthOffset, kWpQthWidth},
  };
  for (const auto& t : texts) {
    if (t.offset + t.width > size) continue;
    if (!isText(r + t.offset, t.width)) {
      signs.reading = Reading::kWrong;
      return signs;
    }
  }
  if (l.timeWidth == 8) {
    for (size_t at : {l.timeOffset, l.laterTimeOffset}) {
      if (at + 8 > size) continue;
      if (!upperHalfFits(r + at)) {
        signs.reading = Reading::kWrong;
        return signs;
      }
      signs.timeShown = signs.timeShown || decodeInt32(r + at) != 0;
    }
  }
  const struct {
    size_t first, later, width;
  } copies[] = {
      {l.homeBbsOffset, l.laterHomeBbsOffset, kWpHomeBbsWidth},
      {l.zipOffset, l.laterZipOffset, kWpZipWidth},
      {l.qthOffset, l.laterQthOffset, kWpQthWidth},
  };
  for (const auto& c : copies) {
    if (c.later + c.width > size) continue;
    const std::string_view first = fieldText(r + c.first, c.width);
    signs.copiesAgree = signs.copiesAgree || (first.size() >= 2 && first == fieldText(r + c.later, c.width));
  }
  // A free record of 64-bit times still shows the BBS's times.
  signs.reading = r[l.callsignOffset] != 0 || signs.timeShown ? Reading::kRight : Reading::kFree;
  return signs;
}

const RecordLayout* const kBoth[2] = {&kLayout194, &kLayout202};

struct Tally {
  // At 194 and 202 bytes: the records that read right, free and wrong.
  int64_t right[2] = {0, 0}, free[2] = {0, 0}, wrong[2] = {0, 0};
  // Of those that read right: at 202 bytes, the ones whose times show; at
  // each width, the ones with a text the same in its later copy.
  int64_t timesShown = 0;
  int64_t copies[2] = {0, 0};
  int64_t all(int w) const { return right[w] + free[w] + wrong[w]; }
};

// Weighs the records of a block that starts on a record at both widths;
// `atEnd`: the block ends the file, and a partial record there counts.
void weighBlock(Tally& tally, const unsigned char* block, size_t size, bool atEnd) {
  for (int w = 0; w < 2; ++w) {
    const WpLayout& l = kBoth[w]->database;
    for (size_t at = 0; at < size; at += l.recordSize) {
      const size_t there = size - at < l.recordSize ? size - at : l.recordSize;
      if (there < l.recordSize && !atEnd) break;
      const RecordSigns signs = readRecord(block + at, there, l);
      switch (signs.reading) {
        case Reading::kRight: ++tally.right[w]; break;
        case Reading::kFree: ++tally.free[w]; break;
        case Reading::kWrong: ++tally.wrong[w]; break;
        case Reading::kNothing: break;
      }
      tally.timesShown += signs.timeShown ? 1 : 0;
      tally.copies[w] += signs.copiesAgree ? 1 : 0;
    }
  }
}

// The share of the records read at width w that read right, less the share
// that read wrong, against the other width's, without dividing: > 0 when w's
// is the greater.
int64_t shareAgainst(const Tally& t, int w) {
  const int o = 1 - w;
  const int64_t nw = t.all(w), no = t.all(o);
  return (t.right[w] - t.wrong[w]) * (no == 0 ? 1 : no) - (t.right[o] - t.wrong[o]) * (nw == 0 ? 1 : nw);
}

// Whether the 202-byte reading holds the BBS's 64-bit times in every record,
// and shows them in more than kSureRecords: a 194-byte file shows that only
// by chance.
constexpr int64_t kSureRecords = 2;
bool timesHold(const Tally& t) { return t.wrong[1] == 0 && t.timesShown > kSureRecords; }

// Whether texts the same in their later copies tell width w: in two records
// or more, one in 8 of those read at least, and more than twice as many as at
// the other width (a misaligned reading shows one now and then by chance).
bool copiesTell(const Tally& t, int w) {
  return t.copies[w] >= 2 && t.copies[w] * 8 >= t.all(w) && t.copies[w] > 2 * t.copies[1 - w];
}

// Which width the records tell: 0 (194), 1 (202), or -1 when they read
// alike. Structure first: the 64-bit times holding (unless more texts agree
// with their later copies at 194); then more texts the same in their later
// copies; only then the greater share of records that read right.
int byRecords(const Tally& t) {
  if (timesHold(t) && shareAgainst(t, 1) >= 0 && !copiesTell(t, 0)) return 1;
  for (int w = 0; w < 2; ++w) {
    if (copiesTell(t, w)) return w;
  }
  const int64_t s = shareAgainst(t, 0);
  if (s != 0) return s > 0 ? 0 : 1;
  return -1;
}

// Whether width w's records read right beyond doubt: w is the one they
// tell, one at least reads right and at most 1 in 16 wrong, and they show a
// sign no misaligned reading gives but by chance. Where the other width has
// no text the same in its later copy (and, for 202, a time shows): texts the
// same in their later copies, or none wrong while none reads right at the
// other width or every one there reads wrong. Else, with two records right
// or more: the 64-bit times holding (202), or a 202-byte reading wrong in a
// quarter of its records (194).
bool beyondDoubt(const Tally& t, int w) {
  const int o = 1 - w;
  if (byRecords(t) != w || t.right[w] == 0 || t.wrong[w] * 16 > t.all(w)) return false;
  if (w == 0 || t.timesShown > 0) {
    if (copiesTell(t, w)) return true;
    if (t.copies[o] == 0 &&
        (t.copies[w] > 0 || (t.wrong[w] == 0 && (t.right[o] == 0 || t.wrong[o] == t.all(o))))) {
      return true;
    }
  }
  if (t.right[w] < kSureRecords) return false;
  return w == 1 ? timesHold(t) : t.wrong[1] * 4 >= t.all(1);
}

// Whether the records read so far tell beyond doubt, so that reading may stop.
bool decisive(const Tally& t) {
  for (int w = 0; w < 2; ++w) {
    if (t.right[w] >= kDecisiveLead && beyondDoubt(t, w)) return true;
  }
  return false;
}

// Which of the two record sizes `size` is a whole number of, when only one.
const RecordLayout* wholeIn(int64_t size, size_t size194, size_t size202) {
  if (size <= 0) return nullptr;
  const bool whole194 = size % static_cast<int64_t>(size194) == 0;
  const bool whole202 = size % static_cast<int64_t>(size202) == 0;
  if (whole194 == whole202) return nullptr;
  return whole194 ? &kLayout194 : &kLayout202;
}

}  // namespace

const RecordLayout* updateFileLayout(int64_t fbbWpSize) {
  return wholeIn(fbbWpSize, kLayout194.update.recordSize, kLayout202.update.recordSize);
}

LayoutChoice chooseLayout(int64_t wpSysSize, ByteReader wpSys, SizeProbe fbbWp, size_t ownTimeWidth,
                          bool fromDatabase) {
  LayoutChoice c = {&layoutOfTimeWidth(ownTimeWidth), LayoutSign::kOwnHost, 0, 0, 0, 0};
  if (!fromDatabase) return c;
  Tally tally;
  // Shorter than one record: its records tell nothing.
  const int64_t smallestRecord = static_cast<int64_t>(kLayout194.database.recordSize);
  if (wpSysSize >= smallestRecord) {
    unsigned char block[kLayoutBlockBytes];
    for (int64_t offset = 0; offset < wpSysSize; offset += static_cast<int64_t>(kLayoutBlockBytes)) {
      const int64_t left = wpSysSize - offset;
      const size_t want = left < static_cast<int64_t>(kLayoutBlockBytes) ? static_cast<size_t>(left) : kLayoutBlockBytes;
      const size_t got = wpSys.readAt(wpSys.context, offset, block, want);
      c.bytesRead += static_cast<int64_t>(got);
      weighBlock(tally, block, got, got < kLayoutBlockBytes);
      if (got < want || decisive(tally)) break;  // a failure (the reader's caller reports it), or enough
    }
  }
  c.votes194 = tally.right[0] - tally.wrong[0];
  c.votes202 = tally.right[1] - tally.wrong[1];
  const int records = tally.right[0] + tally.right[1] > 0 ? byRecords(tally) : -1;
  c.recordsTell = records < 0 ? 0 : kBoth[records]->name;
  const RecordLayout* bySize =
      wpSysSize >= smallestRecord
          ? wholeIn(wpSysSize, kLayout194.database.recordSize, kLayout202.database.recordSize)
          : nullptr;
  if (bySize != nullptr) {
    // Whole records of one width only: that width, unless the records read
    // right at the other beyond doubt (a crash may leave a partial record).
    const int sized = bySize == &kLayout194 ? 0 : 1;
    if (records == 1 - sized && beyondDoubt(tally, records)) {
      c.layout = kBoth[records];
      c.sign = LayoutSign::kRecords;
    } else {
      c.layout = bySize;
      c.sign = records == sized ? LayoutSign::kRecords : LayoutSign::kWholeRecords;
    }
    return c;
  }
  if (records >= 0) {
    c.layout = kBoth[records];
    c.sign = LayoutSign::kRecords;
    return c;
  }
  // wp.sys tells nothing: fbb.wp, which the BBS writes beside it.
  if (const RecordLayout* told = updateFileLayout(fbbWp.size(fbbWp.context))) {
    c.layout = told;
    c.sign = LayoutSign::kUpdateFile;
    return c;
  }
  const bool freeOnly = tally.right[0] + tally.right[1] + tally.wrong[0] + tally.wrong[1] == 0;
  c.sign = wpSysSize < smallestRecord ? LayoutSign::kOwnNoFile
           : freeOnly                  ? LayoutSign::kOwnFreeOnly
                                       : LayoutSign::kOwnEven;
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
