// SPDX-License-Identifier: GPL-2.0-or-later
// The query forms of the old guides: what keys a line stands for, and where a
// DE line sends the reply.
#include "dirserv/message/ham_forms.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace dirserv {
namespace {

struct ReadingCase {
  const char* line;
  std::vector<std::string> keys;
};

TEST(HamFormsTest, TheKeysALineStandsFor) {
  const ReadingCase cases[] = {
      {"QX1ABC QTH?", {"QX1ABC"}},
      {"qx1abc qth ?", {"QX1ABC"}},
      {"QX1ABC\tQTH?", {"QX1ABC"}},
      {"QX1ABC-15 QTH?", {"QX1ABC"}},
      {"QX1ABC QTH? ?", {}},       // one question only
      {"QX1* QTH?", {}},           // QTH? asks for a callsign, not a prefix
      {"QX1ABC-5", {"QX1ABC"}},
      {"QX1ABC-0", {"QX1ABC"}},
      {"QX1ABC-16", {}},           // no SSID, and 9 characters
      {"QX1ABC-05", {}},
      {"QX1ABC-", {"QX1ABC-"}},    // 7 characters: the plain rule's own key
      {"K1AB-5", {"K1AB"}},
      {"K1AB-16", {"K1AB-16"}},
      {"QX1ABC-5>", {"QX1ABC>"}},
      {"QX1ABC-5*<", {"QX1ABC*<"}},
      {"QX1ACE   ", {"QX1ACE"}},
      {"QX1ACE\t \t", {"QX1ACE"}},
      {"QX1* ", {"QX1*"}},
      {"QX1ABC ?  ", {"QX1ABC"}},
      {"HELLO!!   ", {"HELLO!!"}},  // any line is a key once its blanks go, as by the plain rule
      {"/EX   ", {}},               // still the end mark
      {"/ex   ", {"/EX"}},
      {"QX1ABC QX2DEF QX3GHI", {"QX1ABC", "QX2DEF", "QX3GHI"}},
      {"QX1ABC  \tQX2DEF-7 ?", {"QX1ABC", "QX2DEF"}},
      {"K1A K2B", {"K1A", "K2B"}},
      {"QX1ABC QX2DEF X", {}},      // a word that is no callsign
      {"QX1ABC QTH", {}},
      {"QX1ABC QX2DEFGH", {}},      // 8 characters
      {"QX1ABC ABC", {}},           // no digit
      {" QX1ABC QX2DEF", {}},       // blanks in front are part of the line
      {"73 de Marie", {}},
      {"", {}},
      {"   ", {}},
  };
  for (const ReadingCase& c : cases) EXPECT_EQ(hamReadings(c.line), c.keys) << '"' << c.line << '"';
}

struct DeCase {
  const char* line;
  std::optional<ReplyAddress> to;
};

TEST(HamFormsTest, WhereADeLineSendsTheReply) {
  const DeCase cases[] = {
      {"DE QX1ACE @ QX1BBS.#NCA.CA.USA.NOAM", ReplyAddress{"QX1ACE", "QX1BBS.#NCA.CA.USA.NOAM"}},
      {"de qx1ace @ qx1bbs", ReplyAddress{"QX1ACE", "QX1BBS"}},
      {"DE\tQX1ACE@QX1BBS.FRA.EU\t", ReplyAddress{"QX1ACE", "QX1BBS.FRA.EU"}},
      {"DE QX1ACE-5 @ QX1BBS", ReplyAddress{"QX1ACE", "QX1BBS"}},
      {"DE QX1ACE", ReplyAddress{"QX1ACE", std::nullopt}},
      {"DE QX1ACE   ", ReplyAddress{"QX1ACE", std::nullopt}},
      {"DE K1AB", ReplyAddress{"K1AB", std::nullopt}},
      {"DE QX1ACE @ QX1BBS.ABCDEF.ABCDEF.ABCDEF.ABCDEF.ABCDEF", std::nullopt},  // 41 characters
      {"DE QX1ACE @ QX1BBS.ABCDEF.ABCDEF.ABCDEF.ABCDEF.#ABCD",
       ReplyAddress{"QX1ACE", "QX1BBS.ABCDEF.ABCDEF.ABCDEF.ABCDEF.#ABCD"}},
      {"DE QX1ACE @", std::nullopt},
      {"DE QX1ACE @ ", std::nullopt},
      {"DE QX1ACE @ QX1BBS.", std::nullopt},
      {"DE QX1ACE @ QX1BBS..CA", std::nullopt},
      {"DE QX1ACE @ QX1BBS.ABCDEFG", std::nullopt},  // an element of 7
      {"DE QX1ACE @ QX1BBS.#", std::nullopt},
      {"DE QX1ACE @ QX1BBS-1.CA", std::nullopt},
      {"DE QX1ACE @ QX1 BBS", std::nullopt},
      {"DE QX1ACE @ BBS", std::nullopt},
      {"DE QX1ACE QX1BBS", std::nullopt},
      {"DE QX1ACE-16", std::nullopt},
      {"DE MARIE", std::nullopt},
      {"DEQX1ACE", std::nullopt},
      {"DE", std::nullopt},
      {" DE QX1ACE", std::nullopt},
      {"73 DE QX1ACE", std::nullopt},
  };
  for (const DeCase& c : cases) {
    std::optional<ReplyAddress> to = parseDeLine(c.line);
    EXPECT_EQ(to.has_value(), c.to.has_value()) << '"' << c.line << '"';
    if (to && c.to) {
      EXPECT_EQ(to->callsign, c.to->callsign) << '"' << c.line << '"';
      EXPECT_EQ(to->bbs.value_or("(none)"), c.to->bbs.value_or("(none)")) << '"' << c.line << '"';
    }
  }
}

TEST(HamFormsTest, TheHelpTextIsShortAndInTheRepliesStyle) {
  ASSERT_FALSE(helpLines().empty());
  EXPECT_LE(helpLines().size(), 6u);
  for (const std::string& line : helpLines()) {
    EXPECT_EQ(line.rfind("*** ", 0), 0u) << line;
    EXPECT_LE(line.size(), 79u) << line;
  }
}

}  // namespace
}  // namespace dirserv
