// SPDX-License-Identifier: GPL-2.0-or-later
// The filters of many searches tried together pass every record that one of
// them passes alone, with that search's slot among the bits the record comes
// out with: the pass over wp.sys tries a search only on those.
#include "dirserv/field/filter_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dirserv/field/field_search.h"
#include "dirserv/field/filter_lanes.h"
#include "dirserv/field/search_filter.h"
#include "dirserv/tests/random_bytes.h"
#include "formats/record_layout.h"
#include "formats/wp_record.h"

namespace dirserv {
namespace {

// Bytes the folding confuses, blanks, dots and NULs: texts made of them often
// share their bytes, so filters share windows and slots.
constexpr char kAlphabet[] = "aAjJeE \t.#@`\x82-*19\0\0";

// `count` searches of random forms and texts, some of them the same.
std::vector<SearchFilter> randomFilters(testing::RandomBytes& rnd, size_t count, const formats::WpLayout& l) {
  std::vector<SearchFilter> filters;
  while (filters.size() < count) {
    std::string line = testing::kFieldKeywords[rnd.below(testing::kFieldKeywordCount)];
    for (uint32_t n = rnd.below(4) + 1; n > 0; --n) line += rnd.pick();
    std::optional<FieldSearch> search = parseFieldSearch(line);
    if (search) filters.push_back(makeSearchFilter(*search, l));
  }
  return filters;
}

TEST(FilterSet, PassesWhatEachFilterPassesWithItsSlot) {
  struct Case {
    size_t filters;  // how many
    size_t sets;     // tried, each on every record
  };
  // One to five filters take the loops made for the common sets, more take
  // the general one; past 63 slots the last bit stands for many.
  const Case cases[] = {{1, 300}, {2, 300}, {5, 300}, {12, 50}, {90, 5}};
  for (const formats::RecordLayout* layout : {&formats::kLayout194, &formats::kLayout202}) {
    const formats::WpLayout& l = layout->database;
    testing::RandomBytes rnd{11, testing::alphabetOf(kAlphabet)};
    std::vector<formats::WpRecord> records(200);
    for (formats::WpRecord& r : records) rnd.fill(r.bytes, l.recordSize);
    std::vector<unsigned char> block;
    for (const formats::WpRecord& r : records) block.insert(block.end(), r.bytes, r.bytes + l.recordSize);
    std::vector<uint32_t> out(records.size());
    std::vector<uint64_t> passed(records.size());
    for (const Case& c : cases) {
      for (size_t s = 0; s < c.sets; ++s) {
        std::vector<SearchFilter> filters = randomFilters(rnd, c.filters, l);
        FilterSet set = makeFilterSet(filters);
        ASSERT_EQ(set.slots.size(), filters.size());
        size_t n = sift(set, block.data(), records.size(), l.recordSize, out.data(), passed.data(), false);
        if (wideSiftAvailable()) {
          // The 32-byte compares give the very same answer.
          std::vector<uint32_t> wideOut(records.size());
          std::vector<uint64_t> widePassed(records.size());
          size_t m = sift(set, block.data(), records.size(), l.recordSize, wideOut.data(), widePassed.data(), true);
          ASSERT_EQ(m, n);
          wideOut.resize(m);
          widePassed.resize(m);
          ASSERT_EQ(wideOut, std::vector<uint32_t>(out.begin(), out.begin() + static_cast<long>(n)));
          ASSERT_EQ(widePassed, std::vector<uint64_t>(passed.begin(), passed.begin() + static_cast<long>(n)));
        }
        std::vector<uint64_t> bits(records.size(), 0);
        for (size_t k = 0; k < n; ++k) {
          ASSERT_TRUE(k == 0 || out[k] > out[k - 1]) << "in record order";
          bits[out[k]] = passed[k];
        }
        for (size_t r = 0; r < records.size(); ++r) {
          for (size_t i = 0; i < filters.size(); ++i) {
            if (!lanes::filterPasses(filters[i], records[r].bytes)) continue;
            ASSERT_NE(bits[r] & slotBit(set.slots[i]), 0u)
                << "record " << r << ", filter " << i << " of " << filters.size() << ", layout " << layout->name;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace dirserv
