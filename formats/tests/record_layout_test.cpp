// SPDX-License-Identifier: GPL-2.0-or-later
// The two record layouts as data.
#include "formats/record_layout.h"

#include <gtest/gtest.h>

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
        {u.callsignOffset, kWpCallsignWidth}, {u.homeBbsOffset, kWpHomeBbsWidth}, {u.zipOffset, kWpZipWidth},
        {u.nameOffset, kWpNameWidth},        {u.qthOffset, kWpQthWidth}};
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

}  // namespace
}  // namespace formats
