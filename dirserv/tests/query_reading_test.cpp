// The query body into keys and route line; header and route line into the
// sender and the BBS the reply goes to.
#include "dirserv/query_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirserv/server.h"
#include "dirserv/tests/wp_fixture.h"
#include "host/bbs_host.h"
#include "host/text_file.h"

namespace dirserv {
namespace {

class QueryReadingTest : public ::testing::Test {
 protected:
  void SetUp() override { resetServer(); }

  // Reads `body` as the body of an open message file.
  void readBody(const std::string& body) {
    std::string path = dir_ / "message.txt";
    qtest::writeFile(path, body);
    ASSERT_EQ(host::openText(server().messageFile, path), 0);
    readQueryBody();
  }

  qtest::TempDir dir_;
};

struct BodyCase {
  const char* body;
  std::vector<std::string> keys;
};

TEST_F(QueryReadingTest, BodyLinesToKeys) {
  const BodyCase cases[] = {
      {"", {}},
      {"\r\n\r\n", {}},
      {"k1abc ?\r\n", {"K1ABC"}},          // small letters, " ?" removed
      {" ?\r\n", {""}},                     // a key that became empty is taken
      {"k1 ? ?\r\n", {"K1 ?"}},             // only the first " ?" goes
      {"k1abc ? ?\r\n", {"K1ABC ?"}},       // ... and the rest is 7 long
      {"k1abcd ? ?\r\n", {}},               // ... or 8
      {"K1ABCDE ?\r\n", {"K1ABCDE"}},       // 9 characters with " ?" give 7
      {"K1ABCDEF\r\n", {}},                 // 8 characters without
      {"K1AB \r\n", {"K1AB "}},             // blanks are kept
      {"/EX\r\nK1A\r\n", {"K1A"}},          // "/EX" is no key, reading goes on
      {"/ex\r\n", {"/EX"}},                 // in small letters it is one
      {"/EX ?\r\n", {"/EX"}},               // "/EX" is tested before " ?" goes
      {"r:12\r\n", {"R:12"}},               // a short route line is a key too
      {"G0*\r\nK1<\r\nK1>\r\nK1<*\r\n", {"G0*", "K1<", "K1>", "K1<*"}},
      {"K1A\r\nK1A\r\n", {"K1A", "K1A"}},   // duplicates stay
      // an LF alone is an ordinary byte, or a line end where the host's BBS writes them
      {"K1A\nK1B\r\n", host::bareLfEndsLine() ? std::vector<std::string>{"K1A", "K1B"}
                                              : std::vector<std::string>{"K1A\nK1B"}},
      {"K1A\rK1B", {"K1A", "K1B"}},         // CR alone ends a line; no end at the end
      {"K1A\r\n\x1aK1B\r\n", {"K1A"}},      // byte 26 ends the text
      {"\xe9t\xe9\r\n", {"\xe9T\xe9"}},     // only a to z change case
  };
  for (const BodyCase& c : cases) {
    resetServer();
    readBody(c.body);
    EXPECT_EQ(server().queryKeys, c.keys) << '"' << c.body << '"';
    EXPECT_FALSE(host::isOpen(server().messageFile.file));
  }
}

TEST_F(QueryReadingTest, LongLinesAreCutAndNeverKeys) {
  readBody(std::string(300, 'A') + "\r\nK1A\r\n" + std::string(254, 'B') + " ?\r\n");
  EXPECT_EQ(server().queryKeys, std::vector<std::string>{"K1A"});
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
  readBody(body);
  EXPECT_EQ(server().queryKeys, expected);
  EXPECT_EQ(server().routeLine, "R:950101/1200Z @:LATE.BBS");
}

TEST_F(QueryReadingTest, TheLastRouteLineIsKept) {
  readBody("R:950101/1200Z @:FIRST.BBS\r\nK1A\r\nr:950102/1300Z @:SECOND.BBS\r\nR\r\nX:y\r\n");
  EXPECT_EQ(server().routeLine, "r:950102/1300Z @:SECOND.BBS");
  readBody("K1A\r\n");
  EXPECT_EQ(server().routeLine, "");
}

struct HeaderCase {
  const char* header;
  const char* callsign;
};

TEST(SenderCallsignTest, FromHeaderLine) {
  const HeaderCase cases[] = {
      {"SP WP < K1XYZ", "K1XYZ"},
      {"SP WP < K1XYZ $12345_ABC", "K1XYZ"},
      {"SP WP <K1XYZ", "1XYZ"},            // the character after "<" always goes
      {"SP WP < ", ""},
      {"SP WP <", ""},                      // "<" last
      {"", ""},
      {"XK1XYZ OTHER", "K1XYZ"},            // no "<": the first character goes
      {"SP WP < K1XYZ < W1ABC", "K1XYZ"},  // the first "<" counts
  };
  for (const HeaderCase& c : cases) {
    resetServer();
    server().headerLine = c.header;
    takeSenderCallsign();
    EXPECT_EQ(server().senderCallsign, c.callsign) << '"' << c.header << '"';
  }
}

struct RouteCase {
  const char* route;
  const char* bbs;
};

TEST(SenderBbsTest, FromRouteLine) {
  const RouteCase cases[] = {
      {"", "F6FBB"},  // no route line: this BBS
      {"R:950615/1234Z @:W1BBS.MA.USA.NOAM #12345", "W1BBS"},
      {"R:950615/1234Z 12345@W1BBS.MA.USA", "W1BBS"},
      {"R:950615/1234Z @:W1BBS-1.MA.USA", "W1BBS"},
      {"R:950615/1234Z @:W1BBS", ""},       // no "." after the address
      {"R:950615 @:W1BBS.MA", "W1BBS"},
      {"R:950615 @:W1BBS.MA @:K1BBS.NH", ":K1BBS"},  // a later "@" still cuts
      {"R:1@2@W1BBS.MA", "2@W1BBS"},        // "@:" missing: first character, then up to the first "@"
      {"R:950615 @:W1BBS-1-2.MA", "W1BBS"},
  };
  for (const RouteCase& c : cases) {
    resetServer();
    server().bbsCallsign = "F6FBB";
    server().routeLine = c.route;
    takeSenderBbs();
    EXPECT_EQ(server().senderBbs, c.bbs) << '"' << c.route << '"';
  }
}

}  // namespace
}  // namespace dirserv
