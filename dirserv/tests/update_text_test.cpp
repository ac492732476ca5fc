// SPDX-License-Identifier: GPL-2.0-or-later
// The cuts the update intakes make, at the edges of their conventions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirserv/update/update_text.h"

namespace dirserv {
namespace {

TEST(UpdateText, CutsBeyondEitherEndTakeNoneOrAll) {
  struct Case {
    int k;
    std::string first, removed;
  };
  const std::vector<Case> cases = {
      {-4, "", "abc"}, {0, "", "abc"}, {1, "a", "bc"}, {3, "abc", ""}, {4, "abc", ""}, {300, "abc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    EXPECT_EQ(firstChars("abc", c.k), c.first);
    EXPECT_EQ(removeFirst("abc", c.k), c.removed);
  }
}

TEST(UpdateText, PositionsCountFromOneAndZeroIsAbsent) {
  EXPECT_EQ(positionOf("QX1ABC/U", "/"), 7);
  EXPECT_EQ(positionOf("/U", "/"), 1);
  EXPECT_EQ(positionOf("QX1ABC U", "/"), 0);
  EXPECT_EQ(positionOf("x QTH QTH ", "QTH "), 3);
  EXPECT_EQ(cutBefore("QX1ABC-2-3", '-'), "QX1ABC");
  EXPECT_EQ(cutBefore("QX1ABC", '-'), "QX1ABC");
}

}  // namespace
}  // namespace dirserv
