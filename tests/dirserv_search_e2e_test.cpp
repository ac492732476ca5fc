// SPDX-License-Identifier: GPL-2.0-or-later
// The searches by field (NAME, QTH, ZIP, @ or HOME, AREA) end to end: the
// built server in a BBS tree, the reply read back from the import file. A
// small database with a free record, a record without a home BBS, stale bytes
// behind NULs, blanks, small letters and high bytes answers a table of search
// lines, in both record layouts; the caps of dirserv.ini; callsign answers
// unchanged among searches; and a generated database of 100,000 stations
// against a plain model of the matching rules written here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dirserv/message/ham_forms.h"
#include "formats/calendar.h"
#include "formats/fixed_text.h"
#include "formats/index_entry.h"
#include "formats/record_layout.h"
#include "formats/wp_record.h"
#include "tests/test_support.h"
#include "tests/wp_bytes.h"

namespace {

using formats::WpLayout;
using wpbytes::Station;

const std::string kBin = WP_BIN_DIR;

#if WP_POSIX_HOST
const formats::RecordLayout* const kLayouts[] = {&formats::kLayout194, &formats::kLayout202};
#else  // the Windows BBS writes 194-byte records only, and the server reads no other
const formats::RecordLayout* const kLayouts[] = {&formats::kLayout194};
#endif

// Record order; the comments say what each record tries.
const std::vector<Station> kStations = {
    {"", "QX1BBS.#NCA.CA.USA.NOAM", "Jean", "94000", "Springfield"},  // 0 free: never found
    {"QX1ABC", "QX1BBS.#NCA.CA.USA.NOAM", "Jean", "94000", "Springfield"},
    {"QX1ABD", "QX1BBS.#NCA.CA.USA.NOAM", "Marie", "94011", "Lakeside"},
    {"F6XYZ", "QF6BBS.FRA.EU", "Jean-Pierre", "75001", "Paris"},
    {"F5ABC", "QF6BBS.FRA.EU", "jeanne", "75012", "Paris 12e"},
    {"QX2DEF", "QX0BBS", "Ana", "94301", "Riverton"},  // 5: stale texts behind each NUL (below)
    {"QX3GHI", "", "Jean", "94000", "Paris"},           // 6 no home BBS: the listing cannot show it
    {"qx1aaa", " qx1bbs.#nca ", "JEAN", " 9400 ", "  springfield  "},  // 7 small letters, blanks
    {"F1AAAAA", "QF1BBS.FRA.EU", "Jean", "75*", "Lyon"},              // 8 seven letters, a "*" in the zip
    {"\xe9T\xe9", "QF6BBS.FRA.EU", "Ren\x82", "75002", "Lyon"},       // 9 high bytes
    {"QX1ABC", "QX9BBS.#NCA.CA.USA.NOAM", "Jean", "94000", "Oakland"},  // 10 the callsign of 1 again
    {"QX0AB", "QX1BBS", "Bob", "", "New York"},
    {"QX4JKL", "QX1BBS-1.#SCA.CA.USA.NOAM", "Jo", "940", "Paris, TX"},
};

std::string databaseBytes(const std::vector<Station>& stations, const WpLayout& l) {
  std::string db = wpbytes::wpSysBytes(stations, l);
  auto stale = [&](size_t record, size_t offset, size_t textLength, const std::string& bytes) {
    db.replace(record * l.recordSize + offset + textLength + 1, bytes.size(), bytes);
  };
  stale(5, l.nameOffset, 3, "Jean");
  stale(5, l.zipOffset, 5, "750");
  stale(5, l.qthOffset, 8, "Paris");
  stale(5, l.homeBbsOffset, 6, ".FRA.EU");
  return db;
}

// The index of the stations with a callsign: keys sorted as unsigned bytes.
std::string indexOfStations(const std::vector<Station>& stations) {
  std::vector<wpbytes::IndexKey> entries;
  for (size_t i = 0; i < stations.size(); ++i) {
    if (!stations[i].callsign.empty()) {
      entries.push_back({stations[i].callsign.substr(0, formats::kKeySize), static_cast<int32_t>(i)});
    }
  }
  std::stable_sort(entries.begin(), entries.end(), [](const wpbytes::IndexKey& a, const wpbytes::IndexKey& b) {
    return std::memcmp(a.key.c_str(), b.key.c_str(), std::min(a.key.size(), b.key.size()) + 1) < 0;
  });
  return wpbytes::indexBytes(entries);
}

std::string orQuestionMark(const std::string& text) { return text.empty() ? "?" : text; }

std::string listing(const Station& s) {
  return "On 950615 " + s.callsign + " @ " + s.homeBbs + " zip " + orQuestionMark(s.zip) + " " +
         orQuestionMark(s.name) + " " + orQuestionMark(s.qth);
}

std::vector<std::string> listings(std::initializer_list<size_t> records) {
  std::vector<std::string> lines;
  for (size_t r : records) lines.push_back(listing(kStations[r]));
  return lines;
}

// What a reply says instead of no answer line at all.
std::vector<std::string> help() { return dirserv::helpLines(); }

std::vector<std::string> plus(std::vector<std::string> lines, const std::string& last) {
  lines.push_back(last);
  return lines;
}

// The lines of a reply between its three first and three last.
std::vector<std::string> answerLines(const std::string& reply) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < reply.size();) {
    size_t end = reply.find("\r\n", at);
    if (end == std::string::npos) end = reply.size();
    lines.push_back(reply.substr(at, end - at));
    at = end + 2;
  }
  if (lines.size() < 6) return {"<not a reply>"};
  return std::vector<std::string>(lines.begin() + 3, lines.end() - 3);
}

class SearchE2e : public ::testing::TestWithParam<const formats::RecordLayout*> {
 protected:
  void SetUp() override {
    wptest::makeDirs(dir_ / "system/wp");
    wptest::makeDirs(dir_ / "mail");
    std::string text = "QX0BBS.#NCA.CA.USA.NOAM\r\n";
    for (int n = 2; n <= 13; ++n) text += (n == 5 ? wpbytes::dosPath(dir_ / "system") : "value") + "\r\n";
    text += wpbytes::dosPath(dir_ / "mail/mail.in") + "\r\n";
    wptest::writeFile(dir_ / "init.srv", text);
    useDatabase(databaseBytes(kStations, GetParam()->database), indexOfStations(kStations));
  }

  void useDatabase(const std::string& db, const std::string& index) {
    wptest::writeFile(wp() + "/wp.sys", db);
    wptest::writeFile(wp() + "/wp_sys.ndx", index);
  }

  std::string wp() { return dir_ / "system/wp"; }

  // The answer lines of a run on a message with these body lines.
  std::vector<std::string> ask(const std::vector<std::string>& body, const std::string& program = kBin + "/dirserv") {
    std::string message = "SP WP @ QX0BBS < QX1XYZ\r\nquery\r\n";
    for (const std::string& line : body) message += line + "\r\n";
    wptest::writeFile(dir_ / "msg.txt", message);
    ::remove((dir_ / "mail/mail.in").c_str());
    wptest::ChildOptions o;
    o.workingDirectory = dir_.path();
    wptest::ChildResult r = wptest::runProgram(program, {"msg.txt"}, o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return answerLines(wptest::fileBytes(dir_ / "mail/mail.in"));
  }

  wptest::TempDir dir_;
};

struct SearchCase {
  const char* line;
  std::vector<std::string> answer;
};

TEST_P(SearchE2e, SearchLinesAnswerTheirStations) {
  const std::vector<std::string> jean = listings({8, 4, 3, 1, 10, 7});
  const SearchCase cases[] = {
      // NAME and QTH: the text anywhere in the field, without regard to case
      {"NAME jean", jean},
      {"name JEAN", jean},
      {"NAME   Jean  ", jean},
      {"NAME\tjean", jean},
      {"  NAME jean", jean},
      {"NAME jean ?", jean},  // the first " ?" goes, as from every query line
      {"NAME JEAN-P", listings({3})},
      {"NAME jo", listings({12})},  // seven characters: a search all the same
      {"NAME ren\x82", listings({9})},
      {"NAME zorro", {"*** NAME ZORRO: no station."}},
      {"NAME  zor ro ", {"*** NAME ZOR RO: no station."}},
      {"QTH paris", listings({4, 3, 12})},
      {"QTH springfield", listings({1, 7})},
      {"QTH new york", listings({11})},
      // ZIP: equal, or beginning with the text before a "*"
      {"ZIP 94000", listings({1, 10})},
      {"ZIP 9400", listings({7})},
      {"ZIP 940*", listings({1, 10, 2, 12, 7})},
      {"zip 75*", listings({8, 4, 3, 9})},
      {"ZIP 75", {"*** ZIP 75: no station."}},
      {"ZIP 75 *", listings({8, 4, 3, 9})},
      {"ZIP *", listings({8, 4, 3, 11, 1, 10, 2, 5, 12, 7, 9})},
      {"ZIP 7*5", {"*** ZIP 7*5: no station."}},  // only a last "*" stands for the rest
      // @ and HOME: the home BBS's callsign
      {"@qx1bbs", listings({11, 1, 2, 7})},
      {"HOME QX1BBS", listings({11, 1, 2, 7})},
      {"HOME QX1BBS.#NCA.CA", listings({11, 1, 2, 7})},
      {"@ QX0BBS", listings({5})},
      {"@QF6", {"*** @QF6: no station."}},
      {"HOME qf6", {"*** HOME QF6: no station."}},
      // AREA: an element of the address behind the callsign, or a run of them
      {"AREA #nca", listings({1, 10, 2, 7})},
      {"AREA CA.USA", listings({1, 10, 2, 12})},
      {"AREA USA", listings({1, 10, 2, 12})},
      {"AREA FRA", listings({8, 4, 3, 9})},
      {"AREA NCA", {"*** AREA NCA: no station."}},
      {"AREA QX1BBS", {"*** AREA QX1BBS: no station."}},
      // Lines that are no search keep their answers
      {"NAMEJEAN", help()},
      {"NAMEJO", {"*** NAMEJO not found."}},
      {"NAME", {"*** NAME not found."}},
      {"NAME ", {"*** NAME  not found."}},
      {"NAME ?", {"*** NAME not found."}},
      {"@", {"*** @ not found."}},
      {"@ ?", {"*** @ not found."}},
      // up to seven characters with "<" or ">": the callsigns before or after
      {"NAME A<", listings({4, 3})},
      {"ZIP 9>", help()},  // an after listing of nothing: a reply without answer lines
      {"QX1ABD", listings({2})},
  };
  for (const SearchCase& c : cases) {
    EXPECT_EQ(ask({c.line}), c.answer) << '"' << c.line << '"';
  }
  // The record without a home BBS (6) among them has the key's not-found line.
  std::vector<std::string> after = listings({4, 3, 11, 1, 10, 2, 5});
  after.push_back("*** @QX1 not found.");
  for (const std::string& line : listings({12, 7})) after.push_back(line);
  EXPECT_EQ(ask({"@QX1>"}), after);
}

TEST_P(SearchE2e, CallsignAnswersStayAmongSearches) {
  const std::vector<std::string> searches = {"NAME jean", "ZIP 75*", "@QX0BBS", "AREA zzz", "QTH paris"};
  const std::vector<std::string> callsigns = {"QX1ABC", "qx1a* ?", "QX1ABC<", "QX1ABC>", "QX9ZZ",
                                              "*",      "NAMEJO",  "@",       "Q",       "QX2DEF"};
  std::vector<std::string> mixed;
  std::vector<std::string> expected;
  const std::vector<std::string> callsignAnswers = ask(callsigns);
  // Each callsign key alone, so that its answer lines can be told apart.
  std::vector<std::vector<std::string>> each;
  // (A key that lists nothing gets the help text when alone.)
  for (const std::string& key : callsigns) {
    each.push_back(ask({key}));
    if (each.back() == help()) each.back().clear();
  }
  size_t total = 0;
  for (const auto& e : each) total += e.size();
  ASSERT_EQ(total, callsignAnswers.size());
  for (size_t i = 0; i < callsigns.size(); ++i) {
    mixed.push_back(callsigns[i]);
    expected.insert(expected.end(), each[i].begin(), each[i].end());
    if (i < searches.size()) {
      mixed.push_back(searches[i]);
      std::vector<std::string> alone = ask({searches[i]});
      expected.insert(expected.end(), alone.begin(), alone.end());
    }
  }
  EXPECT_EQ(ask(mixed), expected);
}

TEST_P(SearchE2e, ACallsignKeyBeforeTheFirstSearchFailsAsWithoutSearches) {
  // No WP folder: the first key's index fails first, as in a message of callsigns only.
  std::filesystem::remove_all(wp());
  wptest::writeFile(dir_ / "msg.txt", "SP WP @ QX0BBS < QX1XYZ\r\nquery\r\nQX1ABC\r\nNAME jean\r\n");
  wptest::ChildOptions o;
  o.workingDirectory = dir_.path();
  wptest::ChildResult r = wptest::runProgram(kBin + "/dirserv", {"msg.txt"}, o);
  EXPECT_EQ(r.status, 3);
  std::string err = r.err;
  for (char& c : err) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(err.find("wp_sys.ndx"), std::string::npos) << r.err;
}

TEST_P(SearchE2e, SearchesCountAmongTheFiftyKeys) {
  std::vector<std::string> body(48, "QX9ZZ");
  body.push_back("NAME marie");
  body.push_back("F6XYZ");
  body.push_back("ZIP 75*");  // the 51st key
  body.push_back("QX1ABD");
  std::vector<std::string> expected(48, "*** QX9ZZ not found.");
  expected.push_back(listing(kStations[2]));
  expected.push_back(listing(kStations[3]));
  EXPECT_EQ(ask(body), expected);
}

TEST_P(SearchE2e, CapsOfDirservIni) {
  const std::vector<std::string> body = {"NAME jean", "ZIP 75*", "QX1ABD", "AREA FRA", "@QX0BBS", "NAME zorro"};
  const std::string narrowName = "*** NAME JEAN: 4 more stations not listed; give more of the name to narrow the search.";
  // Keys in any case and blanks, comments, a later line winning, lines that are none.
  wptest::writeFile(wp() + "/DIRSERV.INI",
                   "[caps]\r\n# the caps\r\nSEARCH_LINES = 7\r\n search_lines=2 ; two\r\nreply_lines = 5\r\n"
                   "reply_lines = many\r\nother = 3\r\n");
  EXPECT_EQ(ask(body),
            std::vector<std::string>({listing(kStations[8]), listing(kStations[4]), narrowName,
                                      listing(kStations[8]), listing(kStations[4]),
                                      "*** ZIP 75*: 2 more stations not listed; give more of the zip to narrow the search.",
                                      listing(kStations[2]),  // a callsign answer takes no room
                                      listing(kStations[8]),
                                      "*** AREA FRA: 3 more stations not listed; the reply is full, ask again in "
                                      "another message.",
                                      "*** @QX0BBS: 1 more station not listed; the reply is full, ask again in "
                                      "another message.",
                                      "*** NAME ZORRO: no station."}));

  // A reply cap under the search cap binds from the first search: narrowing helps there.
  wptest::writeFile(wp() + "/DIRSERV.INI", "search_lines = 5\r\nreply_lines = 2\r\n");
  EXPECT_EQ(ask({"NAME jean"}), plus(listings({8, 4}), narrowName));
  // Nought lists nothing; a number past 1000 counts as 1000.
  wptest::writeFile(wp() + "/DIRSERV.INI", "search_lines = 0\r\nreply_lines = 99999\r\n");
  EXPECT_EQ(ask({"@QX0BBS"}), std::vector<std::string>({"*** @QX0BBS: 1 more station not listed; ask by callsign "
                                                         "prefix (as F6*) to narrow the search."}));
  ::remove((wp() + "/DIRSERV.INI").c_str());
  EXPECT_EQ(ask({"ZIP *"}), listings({8, 4, 3, 11, 1, 10, 2, 5, 12, 7, 9}));
}

// A capped AREA search suggests a smaller area that the first station shown
// lies in, never what was asked; where the area asked is the one right behind
// the stations' BBS, a callsign prefix.
TEST_P(SearchE2e, AreaHintsNarrow) {
  wptest::writeFile(wp() + "/dirserv.ini", "search_lines = 1\r\n");
  const std::string more = " more stations not listed; ";
  EXPECT_EQ(ask({"AREA USA"}),
            plus(listings({1}), "*** AREA USA: 3" + more + "give a smaller area (as CA) to narrow the search."));
  EXPECT_EQ(ask({"AREA ca.usa"}),
            plus(listings({1}), "*** AREA CA.USA: 3" + more + "give a smaller area (as #NCA) to narrow the search."));
  EXPECT_EQ(ask({"AREA #NCA"}),
            plus(listings({1}), "*** AREA #NCA: 3" + more + "ask by callsign prefix (as F6*) to narrow the search."));
  EXPECT_EQ(ask({"AREA EU"}),
            plus(listings({8}), "*** AREA EU: 3" + more + "give a smaller area (as FRA) to narrow the search."));
  ::remove((wp() + "/dirserv.ini").c_str());
}

TEST_P(SearchE2e, DirservIniOfTheWpFolderElseBesideTheServerElseWhereItRuns) {
#if WP_POSIX_HOST
  const std::string exe = "dirserv";
#else
  const std::string exe = "dirserv.exe";
#endif
  // The server started from a folder of its own, as the BBS starts it from its server folder.
  wptest::makeDirs(dir_ / "server");
  std::filesystem::copy_file(kBin + "/" + exe, dir_ / ("server/" + exe));
  const std::string server = dir_ / "server/dirserv";
  wptest::writeFile(dir_ / "server/dirserv.ini", "search_lines = 1\r\n");
  const std::string more = "*** NAME JEAN: 5 more stations not listed; give more of the name to narrow the search.";
  EXPECT_EQ(ask({"NAME jean"}, server), plus(listings({8}), more));
  // The WP directory's own file comes first, the other then counts for nothing.
  wptest::writeFile(wp() + "/dirserv.ini", "reply_lines = 2\r\n");
  const std::string full = "*** NAME JEAN: 4 more stations not listed; give more of the name to narrow the search.";
  EXPECT_EQ(ask({"NAME jean"}, server), plus(listings({8, 4}), full));
  // Started from elsewhere, the server folder's file is not seen.
  ::remove((wp() + "/dirserv.ini").c_str());
  EXPECT_EQ(ask({"NAME jean"}), listings({8, 4, 3, 1, 10, 7}));
  // Last, the folder it runs in, where it reads init.srv.
  wptest::writeFile(dir_ / "DIRSERV.INI", "search_lines = 3\r\n");
  const std::string three = "*** NAME JEAN: 3 more stations not listed; give more of the name to narrow the search.";
  EXPECT_EQ(ask({"NAME jean"}), plus(listings({8, 4, 3}), three));
  EXPECT_EQ(ask({"NAME jean"}, server), plus(listings({8}), more));
}

TEST_P(SearchE2e, DefaultCapsAreTwentyAndAHundred) {
  // 130 stations of one name, record order the reverse of callsign order.
  std::vector<Station> many;
  for (int i = 129; i >= 0; --i) {
    many.push_back({"QX" + std::to_string(1000 + i), "QX1BBS.#NCA.CA.USA.NOAM", "Jean", "94000", "Springfield"});
  }
  useDatabase(databaseBytes(std::vector<Station>(kStations.begin(), kStations.begin() + 6), GetParam()->database) +
                  wpbytes::wpSysBytes(many, GetParam()->database),
              indexOfStations(kStations));
  std::vector<std::string> answer = ask({"NAME marie", "QTH springfield", "QTH springfield", "QTH springfield",
                                         "QTH springfield", "QTH springfield", "QTH springfield"});
  ASSERT_EQ(answer.size(), 1 + 4 * 21 + 19 + 1 + 1u);
  EXPECT_EQ(answer[0], listing(kStations[2]));
  // Digits sort before letters: QX1000 to QX1129, then QX1ABC.
  EXPECT_EQ(answer[1], listing(many[129]));
  EXPECT_EQ(answer[20], listing(many[129 - 19]));
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(answer[21 * static_cast<size_t>(s) + 21], "*** QTH SPRINGFIELD: " + std::to_string(131 - 20) +
                                                            " more stations not listed; give more of the QTH to "
                                                            "narrow the search.");
  }
  EXPECT_EQ(answer[85], listing(many[129]));  // the fifth: 19 lines left of the reply's 100
  EXPECT_EQ(answer[103], listing(many[129 - 18]));
  EXPECT_EQ(answer[104], "*** QTH SPRINGFIELD: 112 more stations not listed; the reply is full, ask again in another "
                         "message.");
  EXPECT_EQ(answer[105], "*** QTH SPRINGFIELD: 131 more stations not listed; the reply is full, ask again in another "
                         "message.");
}

// ---- A plain model of the searches, for the generated database -----------

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

std::string trim(std::string_view text) {
  size_t from = text.find_first_not_of(" \t");
  if (from == std::string_view::npos) return "";
  size_t to = text.find_last_not_of(" \t");
  return std::string(text.substr(from, to - from + 1));
}

std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t dot; (dot = text.find(at, from)) != std::string::npos; from = dot + 1) {
    parts.push_back(trim(text.substr(from, dot - from)));
  }
  parts.push_back(trim(text.substr(from)));
  return parts;
}

struct ModelSearch {
  std::string keyword;  // NAME, QTH, ZIP, HOME, AREA
  std::string text;     // as written in the line
  std::string form;     // as the reply names it
  std::string hint;     // the end of its "more" line; for AREA, by modelAreaHint
};

struct ModelStation {
  std::string call, name, home, zip, qth;
  int64_t time;
};

bool modelMatches(const ModelSearch& s, const ModelStation& st) {
  if (st.call.empty() || st.home.empty()) return false;
  std::string text = upper(trim(s.text));
  if (s.keyword == "NAME") return upper(trim(st.name)).find(text) != std::string::npos;
  if (s.keyword == "QTH") return upper(trim(st.qth)).find(text) != std::string::npos;
  if (s.keyword == "ZIP") {
    std::string zip = upper(trim(st.zip));
    if (text.back() != '*') return zip == text;
    text = trim(text.substr(0, text.size() - 1));
    return zip.compare(0, text.size(), text) == 0;
  }
  std::vector<std::string> elements = split(upper(trim(st.home)), '.');
  if (s.keyword == "HOME") return elements[0] == split(text, '.')[0];
  std::vector<std::string> run = split(text, '.');
  for (size_t i = 1; i + run.size() <= elements.size(); ++i) {
    if (std::equal(run.begin(), run.end(), elements.begin() + static_cast<long>(i))) return true;
  }
  return false;
}

// AREA's hint: the element just in front of the run in the address of the
// first station shown that has one (never one of the run's), else a callsign prefix.
std::string modelAreaHint(const ModelSearch& s, const std::vector<ModelStation>& db, const std::vector<size_t>& shown) {
  const std::vector<std::string> run = split(upper(trim(s.text)), '.');
  for (size_t k : shown) {
    std::vector<std::string> elements = split(upper(trim(db[k].home)), '.');
    for (size_t i = 1; i + run.size() <= elements.size(); ++i) {
      if (!std::equal(run.begin(), run.end(), elements.begin() + static_cast<long>(i))) continue;
      if (i >= 2 && !elements[i - 1].empty() && std::find(run.begin(), run.end(), elements[i - 1]) == run.end()) {
        return "give a smaller area (as " + elements[i - 1] + ") to narrow the search.";
      }
      break;
    }
  }
  return "ask by callsign prefix (as F6*) to narrow the search.";
}

std::vector<std::string> modelAnswer(const std::vector<ModelSearch>& searches, const std::vector<ModelStation>& db,
                                     size_t perSearch, size_t perReply) {
  std::vector<std::string> lines;
  size_t room = perReply;
  const size_t own = std::min(perSearch, perReply);
  for (const ModelSearch& s : searches) {
    std::vector<size_t> found;
    for (size_t i = 0; i < db.size(); ++i) {
      if (modelMatches(s, db[i])) found.push_back(i);
    }
    std::stable_sort(found.begin(), found.end(), [&](size_t a, size_t b) {
      const std::string& x = db[a].call;
      const std::string& y = db[b].call;
      return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
        return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
      });
    });
    if (found.empty()) {
      lines.push_back("*** " + s.form + ": no station.");
      continue;
    }
    size_t allowed = std::min(own, room);
    size_t shown = std::min(allowed, found.size());
    for (size_t k = 0; k < shown; ++k) {
      const ModelStation& st = db[found[k]];
      lines.push_back("On " + formats::secondsToDateText(st.time) + " " + st.call + " @ " + st.home + " zip " +
                      orQuestionMark(st.zip) + " " + orQuestionMark(st.name) + " " + orQuestionMark(st.qth));
    }
    room -= shown;
    if (found.size() > shown) {
      size_t more = found.size() - shown;
      const std::vector<size_t> listed(found.begin(), found.begin() + static_cast<long>(shown));
      const std::string hint = allowed < own           ? "the reply is full, ask again in another message."
                               : s.keyword == "AREA" ? modelAreaHint(s, db, listed)
                                                     : s.hint;
      lines.push_back("*** " + s.form + ": " + std::to_string(more) + (more == 1 ? " more station" : " more stations") +
                      " not listed; " + hint);
    }
  }
  return lines;
}

TEST_P(SearchE2e, GeneratedDatabaseAgainstAPlainModel) {
  const WpLayout& l = GetParam()->database;
  const std::string path = wp() + "/wp.sys";
  wptest::ChildResult gen = wptest::runProgram(
      kBin + "/wpgen", {"--count", "100000", "--seed", "19", "--layout", std::to_string(l.recordSize), path});
  ASSERT_EQ(gen.status, 0) << gen.err;
  const std::string bytes = wptest::fileBytes(path);
  ASSERT_EQ(bytes.size(), 100000 * l.recordSize);
  std::vector<ModelStation> db;
  for (size_t at = 0; at + l.recordSize <= bytes.size(); at += l.recordSize) {
    formats::WpRecord r;
    std::memcpy(r.bytes, bytes.data() + at, l.recordSize);
    db.push_back({std::string(formats::wpCallsign(l, r)), std::string(formats::wpName(l, r)),
                  std::string(formats::wpHomeBbs(l, r)), std::string(formats::wpZip(l, r)),
                  std::string(formats::wpQth(l, r)), formats::wpRecordTime(l, r)});
  }
  // Texts taken from the database itself, so that every form finds stations.
  const std::string home0 = split(db[0].home, '.')[0];
  const std::string area1 = split(db[1].home, '.')[1];
  const std::string narrowName = "give more of the name to narrow the search.";
  const std::string narrowQth = "give more of the QTH to narrow the search.";
  const std::string narrowZip = "give more of the zip to narrow the search.";
  const std::string narrowHome = "ask by callsign prefix (as F6*) to narrow the search.";
  const std::string narrowArea;  // modelAreaHint
  const std::vector<ModelSearch> searches = {
      {"NAME", "jean", "NAME JEAN", narrowName},
      {"NAME", "ISTOPHERU", "NAME ISTOPHERU", narrowName},
      {"QTH", "spring", "QTH SPRING", narrowQth},
      {"QTH", "n", "QTH N", narrowQth},
      {"ZIP", "9081*", "ZIP 9081*", narrowZip},
      {"ZIP", "12345", "ZIP 12345", narrowZip},
      {"HOME", home0, "@" + upper(home0), narrowHome},
      {"HOME", db[2].home, "HOME " + upper(db[2].home), narrowHome},
      {"AREA", "fin", "AREA FIN", narrowArea},
      {"AREA", area1 + "." + split(db[1].home, '.')[2], "AREA " + upper(area1 + "." + split(db[1].home, '.')[2]),
       narrowArea},
      {"AREA", "#nca", "AREA #NCA", narrowArea},
      {"NAME", "zz", "NAME ZZ", narrowName},
  };
  std::vector<std::string> body;
  for (const ModelSearch& s : searches) {
    body.push_back(s.form[0] == '@' ? "@" + s.text : s.keyword + " " + s.text);
  }
  EXPECT_EQ(ask(body), modelAnswer(searches, db, 20, 100));
  wptest::writeFile(wp() + "/dirserv.ini", "search_lines = 300\r\nreply_lines = 1000\r\n");
  std::vector<std::string> wide = modelAnswer(searches, db, 300, 1000);
  ASSERT_GE(wide.size(), 1000u) << "the searches find too little to show anything";
  EXPECT_EQ(ask(body), wide);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SearchE2e, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<const formats::RecordLayout*>& p) {
                           return "Layout" + std::to_string(p.param->name);
                         });

}  // namespace
