// SPDX-License-Identifier: GPL-2.0-or-later
// The encoder and decoder of fbb.wp records, at both record sizes.
#include "formats/update_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace formats {
namespace {

struct Fields {
  int64_t updateTime;
  char type;
  std::string callsign, homeBbs, zip, name, qth;
};

// Texts as short as empty and as long as their fields (the zip of the last
// is the server's unknown text, a NUL), times of both signs.
const std::vector<Fields> kCases = {
    {795225600, 'U', "QX1ABC", "QX1BBS.#NCA.CA.USA.NOAM", "94000", "Jean", "Springfield Gardens"},
    {0, 'I', "", "", "", "", ""},
    {-1, 'E', "QX1ABCD", std::string(41, 'H'), "123456789", "Maximiliansen", std::string(31, 'Q')},
    {2147483647, '\0', "Q", "QX1BBS", std::string("\0", 1), "?", "a b"},
};

// Each case encoded field by field into a buffer of earlier bytes, then
// decoded: the fields come back, each text at its offset with the bytes
// behind its NUL kept, and no byte outside the fields touched.
TEST(UpdateRecord, EncodedFieldsDecodeTheSameAtBothSizes) {
  for (const RecordLayout* layout : {&kLayout194, &kLayout202}) {
    const UpdateLayout& l = layout->update;
    for (const Fields& f : kCases) {
      SCOPED_TRACE(std::to_string(layout->name) + " " + f.callsign);
      WpUpdateRecord r;
      for (size_t i = 0; i < sizeof r.bytes; ++i) r.bytes[i] = static_cast<unsigned char>(0xA0 + i % 16);
      const WpUpdateRecord before = r;
      putUpdateTime(l, r, f.updateTime);
      putUpdateType(l, r, f.type);
      putUpdateText(l, r, UpdateText::kCallsign, f.callsign);
      putUpdateText(l, r, UpdateText::kHomeBbs, f.homeBbs);
      putUpdateText(l, r, UpdateText::kZip, f.zip);
      putUpdateText(l, r, UpdateText::kName, f.name);
      putUpdateText(l, r, UpdateText::kQth, f.qth);

      const UpdateRecordView u = decodeUpdateRecord(l, r.bytes);
      EXPECT_EQ(u.updateTime, layout->name == 194 ? static_cast<int32_t>(f.updateTime) : f.updateTime);
      EXPECT_EQ(u.type, f.type);
      EXPECT_EQ(u.flag, before.bytes[l.zerosOffset] | before.bytes[l.zerosOffset + 1] << 8);
      EXPECT_EQ(u.callsign, f.callsign);
      EXPECT_EQ(u.homeBbs, f.homeBbs);
      EXPECT_EQ(u.zip, std::string_view(f.zip).substr(0, f.zip.find('\0')));
      EXPECT_EQ(u.name, f.name);
      EXPECT_EQ(u.qth, f.qth);

      std::vector<bool> written(sizeof r.bytes, false);
      auto mark = [&](size_t offset, size_t n) {
        for (size_t i = 0; i < n; ++i) written[offset + i] = true;
      };
      mark(l.timeOffset, l.timeWidth);
      mark(l.typeOffset, 1);
      const std::pair<UpdateText, const std::string*> texts[] = {{UpdateText::kCallsign, &f.callsign},
                                                                  {UpdateText::kHomeBbs, &f.homeBbs},
                                                                  {UpdateText::kZip, &f.zip},
                                                                  {UpdateText::kName, &f.name},
                                                                  {UpdateText::kQth, &f.qth}};
      for (const auto& [field, text] : texts) {
        const size_t offset = updateTextOffset(l, field), width = updateTextWidth(field);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bytes + offset), text->size()), *text);
        mark(offset, text->size() < width ? text->size() + 1 : width);
        if (text->size() < width) {
          EXPECT_EQ(r.bytes[offset + text->size()], 0);
        }
      }
      for (size_t i = 0; i < sizeof r.bytes; ++i) {
        if (!written[i]) {
          EXPECT_EQ(r.bytes[i], before.bytes[i]) << "byte " << i;
        }
      }
    }
  }
}

// A whole field copied keeps all its bytes, NUL and what follows included;
// the flag is read as the 16-bit word the BBS writes.
TEST(UpdateRecord, CopiedFieldAndFlagAtBothSizes) {
  for (const RecordLayout* layout : {&kLayout194, &kLayout202}) {
    SCOPED_TRACE(layout->name);
    const UpdateLayout& l = layout->update;
    unsigned char home[kWpHomeBbsWidth];
    for (size_t i = 0; i < sizeof home; ++i) home[i] = static_cast<unsigned char>('A' + i % 26);
    home[6] = 0;
    WpUpdateRecord r;
    copyUpdateText(l, r, UpdateText::kHomeBbs, home);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bytes + l.homeBbsOffset), sizeof home),
              std::string(reinterpret_cast<const char*>(home), sizeof home));
    EXPECT_EQ(decodeUpdateRecord(l, r.bytes).homeBbs, "ABCDEF");
    EXPECT_EQ(decodeUpdateRecord(l, r.bytes).flag, 0);
    r.bytes[l.zerosOffset] = 1;
    EXPECT_EQ(decodeUpdateRecord(l, r.bytes).flag, 1);
    r.bytes[l.zerosOffset + 1] = 2;
    EXPECT_EQ(decodeUpdateRecord(l, r.bytes).flag, 0x201);
  }
}

}  // namespace
}  // namespace formats
