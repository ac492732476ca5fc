// SPDX-License-Identifier: GPL-2.0-or-later
// Telling a wp.sys's layout from its records: files of both layouts as the
// BBS leaves them (few records and hundreds, free records, the remains behind
// NULs, a partial last record, sizes whole at both widths), the sizes when
// the records read alike, fbb.wp beside a wp.sys that tells nothing, and how
// little of a large file is read.
#include "formats/layout_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/bbs_wp_files.h"

namespace formats {
namespace {

using bbsfiles::Free;
using bbsfiles::Shape;
using bbsfiles::Stale;

LayoutChoice chosen(const std::string& db, int64_t fbbWpSize, size_t own) {
  return chooseLayoutOfBytes(reinterpret_cast<const unsigned char*>(db.data()), db.size(), fbbWpSize, own, true);
}

const RecordLayout* const kBoth[] = {&kLayout194, &kLayout202};
constexpr size_t kOwn[] = {4, 8};

TEST(LayoutChoice, ABbsFileIsReadInItsOwnLayout) {
  const struct {
    const char* what;
    size_t records;
    Stale stale;
    Free free;
    size_t partialBytes;
  } cases[] = {
      {"one record", 1, Stale::kZeros, Free::kNone, 0},
      {"one record, printable remains", 1, Stale::kPrintable, Free::kNone, 0},
      {"one record, any remains", 1, Stale::kAnyBytes, Free::kNone, 0},
      {"two records and a partial one", 2, Stale::kZeros, Free::kNone, 100},
      {"one record and 9 bytes of one", 1, Stale::kAnyBytes, Free::kNone, 9},
      {"ten records", 10, Stale::kPrintable, Free::kScattered, 0},
      {"hundreds", 300, Stale::kAnyBytes, Free::kScattered, 0},
      {"free records in front", 250, Stale::kZeros, Free::kInFront, 0},
      {"free records in front, any remains", 250, Stale::kAnyBytes, Free::kInFront, 0},
      {"a partial last record", 120, Stale::kPrintable, Free::kNone, 150},
  };
  bbsfiles::Generator gen(7);
  for (const auto& c : cases) {
    for (const RecordLayout* layout : kBoth) {
      SCOPED_TRACE(::testing::Message() << c.what << " at " << layout->name);
      Shape shape = {layout, c.records, c.stale, c.free, c.partialBytes % layout->database.recordSize};
      const std::string db = gen.file(shape);
      for (size_t own : kOwn) EXPECT_EQ(chosen(db, -1, own).layout, layout) << "own width " << own;
    }
  }
}

// Sizes whole at both widths: 101 records of 194 bytes are 97 of 202.
TEST(LayoutChoice, ASizeWholeAtBothWidthsIsToldByItsRecords) {
  bbsfiles::Generator gen(11);
  for (const RecordLayout* layout : kBoth) {
    for (size_t blocks : {size_t{1}, size_t{2}, size_t{5}}) {
      SCOPED_TRACE(::testing::Message() << layout->name << ", " << blocks << " blocks");
      const size_t records = blocks * kLayoutBlockBytes / layout->database.recordSize;
      const std::string db = gen.file({layout, records, Stale::kAnyBytes, Free::kScattered, 0});
      ASSERT_EQ(db.size() % 19594, 0u);
      for (size_t own : kOwn) {
        LayoutChoice c = chosen(db, -1, own);
        EXPECT_EQ(c.layout, layout);
        EXPECT_EQ(c.sign, LayoutSign::kRecords);
      }
    }
  }
}

// The sizes decide when the records tell nothing: free records only, or
// fields that read alike at both widths.
TEST(LayoutChoice, SizesTellWhatTheRecordsDoNot) {
  bbsfiles::Generator gen(3);
  const std::string free194 = gen.file({&kLayout194, 50, Stale::kZeros, Free::kAll, 0});
  const std::string free202 = gen.file({&kLayout202, 50, Stale::kZeros, Free::kAll, 0});
  const std::string freeBoth = gen.file({&kLayout194, 101, Stale::kZeros, Free::kAll, 0});
  const std::string freeCut = free194 + std::string(3, '\0');
  const struct {
    const char* what;
    std::string db;
    int64_t fbbWpSize;
    const RecordLayout* expected;  // null: this machine's own
    LayoutSign sign;
  } cases[] = {
      {"no wp.sys, no fbb.wp", "", -1, nullptr, LayoutSign::kOwnNoFile},
      {"no wp.sys, 108-byte updates", "", 3 * 108, &kLayout194, LayoutSign::kUpdateFile},
      {"no wp.sys, 112-byte updates", "", 5 * 112, &kLayout202, LayoutSign::kUpdateFile},
      {"no wp.sys, updates whole at both", "", 3024, nullptr, LayoutSign::kOwnNoFile},
      {"no wp.sys, a partial update", "", 109, nullptr, LayoutSign::kOwnNoFile},
      {"no wp.sys, an empty fbb.wp", "", 0, nullptr, LayoutSign::kOwnNoFile},
      {"free records of 194 bytes", free194, -1, &kLayout194, LayoutSign::kWholeRecords},
      {"free records of 202 bytes", free202, -1, &kLayout202, LayoutSign::kWholeRecords},
      // Whole records of one width only: that width, whatever fbb.wp holds
      // (an update run then stops, dirserv/update/update_file.h).
      {"free records, 112-byte updates", free194, 112, &kLayout194, LayoutSign::kWholeRecords},
      {"free records whole at both", freeBoth, -1, nullptr, LayoutSign::kOwnFreeOnly},
      {"free records whole at both, 108-byte updates", freeBoth, 216, &kLayout194, LayoutSign::kUpdateFile},
      {"free records and a part", freeCut, -1, nullptr, LayoutSign::kOwnFreeOnly},
      {"less than a record", std::string("QX1AB\0", 6), -1, nullptr, LayoutSign::kOwnNoFile},
      // Shorter than one record: fbb.wp decides, whatever the part reads as.
      {"150 bytes of a record, 112-byte updates", gen.record(kLayout194, Stale::kZeros, false).substr(0, 150), 112,
       &kLayout202, LayoutSign::kUpdateFile},
      {"150 bytes of a record, 108-byte updates", gen.record(kLayout202, Stale::kZeros, false).substr(0, 150), 108,
       &kLayout194, LayoutSign::kUpdateFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (size_t own : kOwn) {
      const LayoutChoice choice = c.db.empty() ? chooseLayoutOfBytes(nullptr, 0, c.fbbWpSize, own, true)
                                               : chosen(c.db, c.fbbWpSize, own);
      EXPECT_EQ(choice.layout, c.expected != nullptr ? c.expected : &layoutOfTimeWidth(own)) << own;
      EXPECT_EQ(choice.sign, c.sign);
    }
  }
}

TEST(LayoutChoice, AHostWithOneLayoutTakesItWhateverTheRecords) {
  bbsfiles::Generator gen(5);
  const std::string db = gen.file({&kLayout202, 100, Stale::kZeros, Free::kNone, 0});
  LayoutChoice c = chooseLayoutOfBytes(reinterpret_cast<const unsigned char*>(db.data()), db.size(), 112, 4, false);
  EXPECT_EQ(c.layout, &kLayout194);
  EXPECT_EQ(c.sign, LayoutSign::kOwnHost);
  EXPECT_EQ(c.bytesRead, 0);
}

// A large database is told from its first block; free records in front are
// read past until the records tell.
TEST(LayoutChoice, ALargeFileIsReadOnlyUntilTheRecordsTell) {
  bbsfiles::Generator gen(9);
  for (const RecordLayout* layout : kBoth) {
    SCOPED_TRACE(layout->name);
    std::string db = gen.file({layout, 20000, Stale::kPrintable, Free::kScattered, 0});
    LayoutChoice c = chosen(db, -1, 4);
    EXPECT_EQ(c.layout, layout);
    EXPECT_EQ(c.bytesRead, static_cast<int64_t>(kLayoutBlockBytes));
    db = std::string(3000 * layout->database.recordSize, '\0') + db;
    c = chosen(db, -1, 4);
    EXPECT_EQ(c.layout, layout);
    EXPECT_LE(c.bytesRead, static_cast<int64_t>(3000 * layout->database.recordSize + 2 * kLayoutBlockBytes));
  }
}

// Files of the kinds that defeat a choice by plausibility: times of a
// machine without a clock (1970) or of a wrong one (any time, past 2038 at
// 64 bits), odd and junk callsigns, texts with hyphens, apostrophes, digits,
// dots and 8-bit letters, and mostly free files whose size is whole at one
// width only.
TEST(LayoutChoice, FilesOfEveryClockCallsignAndTextAreReadInTheirOwnLayout) {
  const struct {
    const char* what;
    size_t records;
    Stale stale;
    Free free;
    bbsfiles::Times times;
    bbsfiles::Calls calls;
    bool oddTexts;
    int freePercent;
  } cases[] = {
      {"the first weeks of 1970", 300, Stale::kZeros, Free::kNone, bbsfiles::Times::kNoClock, bbsfiles::Calls::kRadio,
       false, 0},
      {"1970, a few records", 3, Stale::kPrintable, Free::kNone, bbsfiles::Times::kNoClock, bbsfiles::Calls::kRadio,
       false, 0},
      {"a wrong clock", 120, Stale::kAnyBytes, Free::kScattered, bbsfiles::Times::kWrongClock,
       bbsfiles::Calls::kRadio, false, 30},
      {"odd callsigns", 8, Stale::kZeros, Free::kNone, bbsfiles::Times::kBbs, bbsfiles::Calls::kOdd, true, 0},
      {"junk callsigns", 477, Stale::kPrintable, Free::kNone, bbsfiles::Times::kBbs, bbsfiles::Calls::kJunk, false,
       0},
      {"junk callsigns, a wrong clock", 60, Stale::kZeros, Free::kScattered, bbsfiles::Times::kWrongClock,
       bbsfiles::Calls::kJunk, true, 30},
      {"odd texts", 40, Stale::kPrintable, Free::kScattered, bbsfiles::Times::kBbs, bbsfiles::Calls::kRadio, true, 30},
      {"60 % free", 20, Stale::kPrintable, Free::kScattered, bbsfiles::Times::kBbs, bbsfiles::Calls::kRadio, false,
       60},
      {"90 % free, any remains", 50, Stale::kAnyBytes, Free::kScattered, bbsfiles::Times::kNoClock,
       bbsfiles::Calls::kRadio, true, 90},
  };
  bbsfiles::Generator gen(23);
  for (const auto& c : cases) {
    for (const RecordLayout* layout : kBoth) {
      SCOPED_TRACE(::testing::Message() << c.what << " at " << layout->name);
      Shape shape = {layout, c.records, c.stale, c.free, 0, c.times, c.calls, c.oddTexts, c.freePercent};
      const std::string db = gen.file(shape);
      for (size_t own : kOwn) EXPECT_EQ(chosen(db, -1, own).layout, layout) << "own width " << own;
      // The same with a partial last record: the records alone tell.
      const std::string cut = db + gen.record(shape, false).substr(0, 100);
      for (size_t own : kOwn) EXPECT_EQ(chosen(cut, -1, own).layout, layout) << "partial, own width " << own;
    }
  }
}

// Many files of both layouts in all the shapes above, each read in its own.
// Only a file whose records give no sign (they read alike at both widths, or
// it holds no station) may go by its size, fbb.wp or this machine.
TEST(LayoutChoice, AHundredThousandGeneratedFilesAreAllReadInTheirOwnLayout) {
  bbsfiles::Generator gen(5);
  int misread = 0;
  for (int n = 0; n < 100000 && misread < 20; ++n) {
    const Shape s = gen.shape(60);
    const std::string db = gen.file(s);
    const LayoutChoice c = chosen(db, -1, n % 2 == 0 ? 4 : 8);
    if (c.layout != s.layout && c.recordsTell != 0) {
      ++misread;
      ADD_FAILURE() << "file " << n << ": " << s.layout->name << "-byte records, " << s.records << " of them, stale "
                    << static_cast<int>(s.stale) << ", free " << static_cast<int>(s.free) << " (" << s.freePercent
                    << " %), partial " << s.partialBytes << ", times " << static_cast<int>(s.times) << ", calls "
                    << static_cast<int>(s.calls) << ": read at " << c.layout->name << " (votes " << c.votes194
                    << " / " << c.votes202 << ")";
    }
  }
}

}  // namespace
}  // namespace formats
