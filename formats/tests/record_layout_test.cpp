// The two record layouts as data, and telling a wp.sys's layout from its first
// records: each layout, one record, a partial last record, a tie, too few
// callsigns, an empty file.
#include "formats/record_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/update_record.h"
#include "formats/wp_record.h"

namespace formats {
namespace {

// Every field lies inside its record, after the one before it, with no gap
// and no overlap: the sizes add up to 194 and 202, 108 and 112.
TEST(RecordLayout, FieldsTileTheRecords) {
  for (const RecordLayout* l : {&kLayout194, &kLayout202}) {
    SCOPED_TRACE(l->name);
    const WpLayout& d = l->database;
    EXPECT_EQ(d.recordSize, static_cast<size_t>(l->name));
    const size_t spare = 4;  // a free byte, a flag and a 16-bit count (202); four unused bytes (194)
    const std::vector<std::pair<size_t, size_t>> wp = {
        {d.callsignOffset, kWpCallsignWidth}, {d.nameOffset, kWpNameWidth},     {d.nameOffset + kWpNameWidth, spare},
        {d.timeOffset, d.timeWidth},          {d.laterTimeOffset, d.timeWidth}, {d.homeBbsOffset, kWpHomeBbsWidth},
        {d.laterHomeBbsOffset, kWpHomeBbsWidth}, {d.zipOffset, kWpZipWidth},    {d.laterZipOffset, kWpZipWidth},
        {d.qthOffset, kWpQthWidth},           {d.laterQthOffset, kWpQthWidth}};
    size_t at = 0;
    for (const auto& [offset, width] : wp) {
      EXPECT_EQ(offset, at);
      at = offset + width;
    }
    EXPECT_EQ(at, d.recordSize);

    const UpdateLayout& u = l->update;
    EXPECT_EQ(u.timeWidth, d.timeWidth);
    const std::vector<std::pair<size_t, size_t>> upd = {
        {u.timeOffset, u.timeWidth},          {u.zerosOffset, 2},           {u.typeOffset, 1},
        {u.callsignOffset, kUpdCallsignWidth}, {u.homeBbsOffset, kUpdHomeBbsWidth}, {u.zipOffset, kUpdZipWidth},
        {u.nameOffset, kUpdNameWidth},        {u.qthOffset, kUpdQthWidth}};
    at = 0;
    for (const auto& [offset, width] : upd) {
      EXPECT_EQ(offset, at);
      at = offset + width;
    }
    EXPECT_EQ(at, u.recordSize);
  }
  EXPECT_EQ(kLayout194.update.recordSize, 108u);
  EXPECT_EQ(kLayout202.update.recordSize, 112u);
  EXPECT_EQ(&layoutOfTimeWidth(4), &kLayout194);
  EXPECT_EQ(&layoutOfTimeWidth(8), &kLayout202);
  EXPECT_EQ(layoutNamed(202), &kLayout202);
  EXPECT_EQ(layoutNamed(108), nullptr);
}

TEST(RecordLayout, WhatLooksLikeACallsign) {
  const struct {
    std::string field;  // 7 bytes
    bool looks;
  } cases[] = {
      {std::string("QX1AB\0\0", 7), true},       {std::string("QX1ABCD", 7), true},  // full width, no NUL
      {std::string("QX1\0\0\0\0", 7), true},     {std::string("QX\0\0\0\0\0", 7), false},
      {std::string("QX1AB\0zz", 7), true},       // stale bytes behind the NUL
      {std::string("qx1:/[\0", 7), true},        // printable is enough
      {std::string("QX 1AB\0", 7), false},       {std::string("QX1\tAB\0", 7), false},
      {std::string("QX1\x80" "AB\0", 7), false}, {std::string("QX1\x7f" "AB\0", 7), false},
      {std::string(7, '\0'), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(looksLikeCallsign(reinterpret_cast<const unsigned char*>(c.field.data())), c.looks) << c.field;
  }
}

// A wp.sys of `records` records in the layout, every one with a callsign
// except the first `odd` ones, the rest of each record filled with the
// remains of older texts (which hold blanks, as QTH texts do).
std::string database(const WpLayout& l, size_t records, size_t odd = 0) {
  std::string db;
  for (size_t n = 0; n < records; ++n) {
    std::string r(l.recordSize, ' ');
    for (size_t i = 0; i < r.size(); ++i) r[i] = "old qth "[i % 8];
    std::string call = n < odd ? std::string("\0\0\0\0\0\0\0", 7) : "QX" + std::to_string(100 + n % 900) + std::string("\0x", 2);
    r.replace(l.callsignOffset, 7, call.substr(0, 7));
    db += r;
  }
  return db;
}

// The same records with a time a BBS writes in each: 1995, upper half zero.
std::string withTimes(std::string db, const WpLayout& l) {
  for (size_t at = 0; at + l.recordSize <= db.size(); at += l.recordSize) {
    db.replace(at + l.timeOffset, l.timeWidth, std::string("\x80\x5b\xe0\x2f\0\0\0\0", l.timeWidth));
  }
  return db;
}

const RecordLayout& chosen(const std::string& db, size_t ownTimeWidth) {
  return chooseLayout(reinterpret_cast<const unsigned char*>(db.data()), db.size(), static_cast<int64_t>(db.size()),
                      ownTimeWidth);
}

TEST(RecordLayout, TheLayoutIsToldFromTheFirstRecords) {
  const WpLayout& narrow = kLayout194.database;
  const WpLayout& wide = kLayout202.database;
  const struct {
    const char* what;
    std::string db;
    const RecordLayout* onEither;  // the layout whatever this machine's own; null: this machine's own
  } cases[] = {
      {"194-byte records", database(narrow, 100), &kLayout194},
      {"202-byte records", database(wide, 100), &kLayout202},
      {"one 194-byte record", database(narrow, 1), &kLayout194},  // no whole 202-byte record
      // A small file that fits both is told by its size, when that is whole
      // records of one width only: one 202-byte record holds a 194-byte one
      // with the same callsign; the 202-byte reading of two 194-byte records
      // sees record 0 only.
      {"one 202-byte record", database(wide, 1), &kLayout202},
      {"two 194-byte records", database(narrow, 2), &kLayout194},
      // Neither size is whole records: read at 202 bytes, the records of a
      // 194-byte file show text where the 64-bit times would be.
      {"two 194-byte records and a partial one", database(narrow, 2) + "QX1", &kLayout194},
      {"three 194-byte records and 100 bytes", database(narrow, 3) + std::string(100, 'Q'), &kLayout194},
      {"one 202-byte record and a partial one", withTimes(database(wide, 1), wide) + "QX1", nullptr},
      {"three 194-byte records", database(narrow, 3), &kLayout194},
      {"a partial last record", database(narrow, 10) + std::string(100, 'Q'), &kLayout194},
      {"a partial last 202-byte record", database(wide, 10) + "QX1AB", &kLayout202},
      {"6 in 64 without a callsign", database(narrow, 200, 6), &kLayout194},
      // Under 90 %: neither fits, and the size tells.
      {"7 in 64 without a callsign", database(narrow, 200, 7), &kLayout194},
      {"7 in 64 without a callsign, 202-byte records", database(wide, 200, 7), &kLayout202},
      {"7 in 64 without a callsign, both sizes whole", database(narrow, 101, 7), nullptr},
      {"only the first 64 count", database(wide, 64) + database(narrow, 1000), &kLayout202},
      // A file of empty or odd callsigns is told by its size too.
      {"no callsigns", database(narrow, 50, 50), &kLayout194},
      {"no callsigns, 202-byte records", database(wide, 50, 50), &kLayout202},
      {"no callsigns and a partial record", database(narrow, 50, 50) + "Q", &kLayout194},
      {"no callsigns, large", database(narrow, 1000, 1000), &kLayout194},
      {"no callsigns, large, a partial record", database(narrow, 1000, 1000) + "Q", nullptr},
      {"an empty file", "", nullptr},
      {"less than a record", std::string("QX1AB\0", 6), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (size_t own : {size_t{4}, size_t{8}}) {
      const RecordLayout& expected = c.onEither != nullptr ? *c.onEither : layoutOfTimeWidth(own);
      EXPECT_EQ(chosen(c.db, own).name, expected.name) << "own width " << own;
    }
  }
  // Without its size, a file larger than what is looked at is not told by it.
  const std::string odd = database(narrow, 1000, 1000);
  for (size_t own : {size_t{4}, size_t{8}}) {
    EXPECT_EQ(chooseLayout(reinterpret_cast<const unsigned char*>(odd.data()), kLayoutSampleBytes, -1, own).name,
              layoutOfTimeWidth(own).name);
  }
  // A host whose BBS has one layout only takes it whatever the records hold.
  std::string db = database(wide, 100);
  EXPECT_EQ(&chooseLayout(reinterpret_cast<const unsigned char*>(db.data()), db.size(), -1, 4, false), &kLayout194);
}

}  // namespace
}  // namespace formats
