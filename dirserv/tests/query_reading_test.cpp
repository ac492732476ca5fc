// SPDX-License-Identifier: GPL-2.0-or-later
// The query body into keys and route line; header and route line into the
// sender and the BBS the reply goes to.
#include "dirserv/message/query_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/bbs_profile.h"
#include "host/text_file.h"
#include "tests/test_support.h"

namespace dirserv {
namespace {

class QueryReadingTest : public ::testing::Test {
 protected:
  // Reads `body` as the body of an open message file, its lines ended as the
  // profile's BBS ends them; the file is closed after it.
  QueryBody readBody(const std::string& body, const formats::BbsProfile& profile = formats::kDosBbs) {
    std::string path = dir_ / "message.txt";
    wptest::writeFile(path, body);
    host::TextFile message;
    EXPECT_EQ(host::openText(message, path, profile.bareLfEndsLine), 0);
    Result<QueryBody> read = readQueryBody(message);
    EXPECT_FALSE(read.failed());
    EXPECT_FALSE(host::isOpen(message.file));
    return read.failed() ? QueryBody{} : *read;
  }

  // The texts of the keys read, in order.
  std::vector<std::string> keysOf(const std::string& body, const formats::BbsProfile& profile = formats::kDosBbs) {
    std::vector<std::string> texts;
    for (const QueryKey& key : readBody(body, profile).keys) texts.push_back(key.text);
    return texts;
  }

  wptest::TempDir dir_;
};

struct BodyCase {
  const char* body;
  std::vector<std::string> keys;
};

TEST_F(QueryReadingTest, BodyLinesToKeys) {
  const BodyCase cases[] = {
      {"", {}},
      {"\r\n\r\n", {}},
      {"q1abc ?\r\n", {"Q1ABC"}},          // small letters, " ?" removed
      {" ?\r\n", {""}},                     // a key that became empty is taken
      {"q1 ? ?\r\n", {"Q1 ?"}},             // only the first " ?" goes
      {"q1abc ? ?\r\n", {"Q1ABC ?"}},       // ... and the rest is 7 long
      {"q1abcd ? ?\r\n", {}},               // ... or 8
      {"Q1ABCDE ?\r\n", {"Q1ABCDE"}},       // 9 characters with " ?" give 7
      {"Q1ABCDEF\r\n", {}},                 // 8 characters without
      {"Q1AB \r\n", {"Q1AB "}},             // blanks are kept
      {"/EX\r\nQ1A\r\n", {"Q1A"}},          // "/EX" is no key, reading goes on
      {"/ex\r\n", {"/EX"}},                 // in small letters it is one
      {"/EX ?\r\n", {"/EX"}},               // "/EX" is tested before " ?" goes
      {"r:12\r\n", {"R:12"}},               // a short route line is a key too
      {"Q0*\r\nQ1<\r\nQ1>\r\nQ1<*\r\n", {"Q0*", "Q1<", "Q1>", "Q1<*"}},
      {"Q1A\r\nQ1A\r\n", {"Q1A", "Q1A"}},   // duplicates stay
      {"Q1A\nQ1B\r\n", {"Q1A\nQ1B"}},  // an LF alone is an ordinary byte on the DOS BBS
      {"Q1A\rQ1B", {"Q1A", "Q1B"}},         // CR alone ends a line; no end at the end
      {"Q1A\r\n\x1aQ1B\r\n", {"Q1A"}},      // byte 26 ends the text
      {"\xe9t\xe9\r\n", {"\xe9T\xe9"}},     // only a to z change case
  };
  for (const BodyCase& c : cases) EXPECT_EQ(keysOf(c.body), c.keys) << '"' << c.body << '"';
}

// Each line's kind, decided once: the plain rule's key (with what the hams'
// forms read from it, when that differs), a search, or a key only a form reads.
TEST_F(QueryReadingTest, EachLineIsClassifiedOnce) {
  const QueryBody body = readBody(
      "QX1ABC\r\n"
      "K1AB-5\r\n"
      "QX1ACE \r\n"
      "NAME jean\r\n"
      "QX1ABC QTH?\r\n"
      "QX1ABC QX2DEF\r\n"
      "QX1ABC-16\r\n"
      "DE QX1ACE @ QX1BBS\r\n"
      "Q1A<\r\n");
  struct Expected {
    QueryKind kind;
    const char* text;
    std::vector<std::string> readings;
  };
  const Expected expected[] = {
      {QueryKind::kKey, "QX1ABC", {}},
      {QueryKind::kKey, "K1AB-5", {"K1AB"}},
      {QueryKind::kKey, "QX1ACE ", {"QX1ACE"}},
      {QueryKind::kFieldSearch, "NAME JEAN", {}},
      {QueryKind::kHamKey, "QX1ABC", {}},
      {QueryKind::kHamKey, "QX1ABC", {}},
      {QueryKind::kHamKey, "QX2DEF", {}},
      {QueryKind::kKey, "Q1A<", {}},
  };
  ASSERT_EQ(body.keys.size(), std::size(expected));
  for (size_t i = 0; i < body.keys.size(); ++i) {
    EXPECT_EQ(body.keys[i].kind, expected[i].kind) << i;
    EXPECT_EQ(body.keys[i].text, expected[i].text) << i;
    EXPECT_EQ(body.keys[i].readings, expected[i].readings) << i;
  }
  ASSERT_TRUE(body.replyTo.has_value());
  EXPECT_EQ(body.replyTo->callsign, "QX1ACE");
  EXPECT_EQ(body.replyTo->bbs.value_or(""), "QX1BBS");
}

TEST_F(QueryReadingTest, TheLastWellFormedDeLineCounts) {
  EXPECT_FALSE(readBody("QX1ABC\r\nDE QX1ACE @\r\n").replyTo.has_value());
  const QueryBody body = readBody("DE QX1ACE @ QX1BBS\r\nDE QX2DEF\r\nDE QX3GHI @ BBS\r\n");
  ASSERT_TRUE(body.replyTo.has_value());
  EXPECT_EQ(body.replyTo->callsign, "QX2DEF");
  EXPECT_FALSE(body.replyTo->bbs.has_value());
  EXPECT_TRUE(body.keys.empty());
}

// The Linux BBS ends the command line and title with a bare LF, and so may
// a body line.
TEST_F(QueryReadingTest, BareLfEndsAKeyBesideTheLinuxBbs) {
  EXPECT_EQ(keysOf("Q1A\nQ1B\r\n\n/EX\n", formats::kLinuxBbs), (std::vector<std::string>{"Q1A", "Q1B"}));
  // On the DOS BBS the LFs are bytes of the keys: "\n/EX\n" is no end mark.
  EXPECT_EQ(keysOf("Q1A\nQ1B\r\n\n/EX\n", formats::kDosBbs),
            (std::vector<std::string>{"Q1A\nQ1B", "\n/EX\n"}));
}

TEST_F(QueryReadingTest, LongLinesAreCutAndNeverKeys) {
  EXPECT_EQ(keysOf(std::string(300, 'A') + "\r\nQ1A\r\n" + std::string(254, 'B') + " ?\r\n"),
            std::vector<std::string>{"Q1A"});
}

TEST_F(QueryReadingTest, KeysPastTheFiftiethAreIgnoredButReadingGoesOn) {
  std::string body;
  std::vector<std::string> expected;
  for (int i = 0; i < 60; ++i) {
    std::string key = "K";
    key += std::to_string(i);
    body += key;
    body += "\r\n";
    if (i < 50) expected.push_back(key);
  }
  body += "R:950101/1200Z @:LATE.BBS\r\n";
  EXPECT_EQ(keysOf(body), expected);
  QueryBody read = readBody(body);
  EXPECT_EQ(read.routeLine, "R:950101/1200Z @:LATE.BBS");
}

TEST_F(QueryReadingTest, TheLastRouteLineIsKept) {
  EXPECT_EQ(readBody("R:950101/1200Z @:FIRST.BBS\r\nQ1A\r\nr:950102/1300Z @:SECOND.BBS\r\nR\r\nX:y\r\n").routeLine,
            "r:950102/1300Z @:SECOND.BBS");
  EXPECT_EQ(readBody("Q1A\r\n").routeLine, "");
}

struct HeaderCase {
  const char* header;
  const char* callsign;
};

TEST(SenderCallsignTest, FromHeaderLine) {
  const HeaderCase cases[] = {
      {"SP WP < Q1XYZ", "Q1XYZ"},
      {"SP WP < Q1XYZ $12345_ABC", "Q1XYZ"},
      {"SP WP <Q1XYZ", "1XYZ"},            // the character after "<" always goes
      {"SP WP < ", ""},
      {"SP WP <", ""},                      // "<" last
      {"", ""},
      {"-Q1XYZ OTHER", "Q1XYZ"},            // no "<": the first character goes
      {"SP WP < Q1XYZ < Q9ABC", "Q1XYZ"},  // the first "<" counts
  };
  for (const HeaderCase& c : cases) EXPECT_EQ(senderCallsignOf(c.header), c.callsign) << '"' << c.header << '"';
}

struct RouteCase {
  const char* route;
  const char* bbs;
};

TEST(SenderBbsTest, FromRouteLine) {
  const RouteCase cases[] = {
      {"", "Q6FBB"},  // no route line: this BBS
      {"R:950615/1234Z @:Q9BBS.MA.USA.NOAM #12345", "Q9BBS"},
      {"R:950615/1234Z 12345@Q9BBS.MA.USA", "Q9BBS"},
      {"R:950615/1234Z @:Q9BBS-1.MA.USA", "Q9BBS"},
      {"R:950615/1234Z @:Q9BBS", ""},       // no "." after the address
      {"R:950615 @:Q9BBS.MA", "Q9BBS"},
      {"R:950615 @:Q9BBS.MA @:Q1BBS.NH", ":Q1BBS"},  // a later "@" still cuts
      {"R:1@2@Q9BBS.MA", "2@Q9BBS"},        // "@:" missing: first character, then up to the first "@"
      {"R:950615 @:Q9BBS-1-2.MA", "Q9BBS"},
  };
  for (const RouteCase& c : cases) EXPECT_EQ(senderBbsOf(c.route, "Q6FBB"), c.bbs) << '"' << c.route << '"';
}

}  // namespace
}  // namespace dirserv
