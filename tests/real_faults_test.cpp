// SPDX-License-Identifier: GPL-2.0-or-later
// Real faults, caused for real against the built programs, that the other
// end-to-end tests leave out: an index naming a record past the end of
// wp.sys while the import file holds earlier messages, and the index builder
// running out of memory under a low address-space limit on a large database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ndxbuild_expect.h"
#include "tests/test_support.h"
#include "tests/wp_bytes.h"
#if WP_POSIX_HOST
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

const std::string kDirserv = std::string(WP_BIN_DIR) + "/dirserv";
const std::string kNdxbuild = std::string(WP_BIN_DIR) + "/ndxbuild";

// A wp.sys that cannot be read stops the run at its first record, before
// the reply is complete: the import file stays exactly as it was,
// the earlier messages and the mark they ended with included, and its lock
// is gone.
TEST(RealFaults, AFailedAnswerKeepsTheEarlierMessages) {
  wptest::TempDir tree;
  wptest::makeDirs(tree / "system/wp");
  std::string config = "QX0BBS.#NCA.CA.USA.NOAM\r\n";
  for (int n = 2; n <= 13; ++n) config += (n == 5 ? wpbytes::dosPath(tree / "system") : "value" + std::to_string(n)) + "\r\n";
  config += wpbytes::dosPath(tree / "mail.in") + "\r\n";
  wptest::writeFile(tree / "init.srv", config);
  std::vector<wpbytes::Station> stations = {{"Q0ABC", "Q0BBS.GBR.EU", "Bob", "SW1A", "London"},
                                          {"Q1AA", "Q9BBS.MA.USA.NOAM", "Al", "02134", "Boston"},
                                          {"Q1AC", "Q9BBS.MA.USA.NOAM", "Cy", "02134", "Boston"}};
  // wp.sys as the BBS has it, but unreadable: a folder of that name.
  (void)stations;
  wptest::makeDirs(tree / "system/wp/wp.sys");
  wptest::writeFile(tree / "system/wp/wp.sys/keep", "");
  wptest::writeFile(tree / "system/wp/wp_sys.ndx", wpbytes::indexBytes({{"Q0ABC", 0}, {"Q1AA", 1}, {"Q1AB", 2}}));
  const std::string earlier =
      "SP Q1XYZ @ Q9BBS < QX0BBS\r\nWP Reply\r\nfirst\r\n/EX\r\nSP Q0ABC @ Q0BBS < QX0BBS\r\nWP Reply\r\nsecond\r\n/EX\r\n";
  wptest::writeFile(tree / "mail.in", earlier + "\x1a");
  wptest::writeFile(tree / "msg.txt", "SP WP @ QX0BBS < Q1XYZ\r\nquery\r\nQ1AA\r\nQ1AB\r\nQ0ABC\r\n");
  const auto wpBefore = wptest::snapshot(tree / "system/wp");

  wptest::ChildOptions inTree;
  inTree.workingDirectory = tree.path();
  wptest::ChildResult r = wptest::runProgram(kDirserv, {"msg.txt"}, inTree);
  EXPECT_EQ(r.status, 5);  // a folder opened as a file: access denied
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("error 5"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("wp.sys"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_EQ(wptest::fileBytes(tree / "mail.in"), earlier + "\x1a");
  EXPECT_FALSE(wptest::fileExists(tree / "mail.lck"));
  EXPECT_TRUE(wptest::fileExists(tree / "msg.txt"));
  EXPECT_EQ(wptest::snapshot(tree / "system/wp"), wpBefore);
}

// Control bytes and DEL in a path show as "?" and the report stays one line;
// bytes above 127 stand as they are.
TEST(RealFaults, ReportOfAPathWithControlBytesIsOneLine) {
  wptest::TempDir tree;
  std::string config = "QX0BBS.#NCA.CA.USA.NOAM\r\n";
  for (int n = 2; n <= 13; ++n) config += (n == 5 ? std::string("\x01") + wpbytes::dosPath(tree / "system") + "\x7f\xe9" : "value" + std::to_string(n)) + "\r\n";
  config += wpbytes::dosPath(tree / "mail") + "\\mail.in\r\n";
  wptest::writeFile(tree / "init.srv", config);
  wptest::writeFile(tree / "msg.txt", "SP WP @ QX0BBS < QX1XYZ\r\nquery\r\nQX1AA\r\n");

  wptest::ChildOptions inTree;
  inTree.workingDirectory = tree.path();
  wptest::ChildResult r = wptest::runProgram(kDirserv, {"msg.txt"}, inTree);
  // Windows refuses the name itself (123); a POSIX host finds no such folder.
  const int status = WP_POSIX_HOST ? 3 : 123;
  const std::string why = WP_POSIX_HOST ? " (path not found): ?" : " (file error): ?";
  EXPECT_EQ(r.status, status);
  EXPECT_EQ(r.out, "");
  // The index is the first file the query opens.
  EXPECT_EQ(r.err, "DIRSERV: error " + std::to_string(status) + why + wpbytes::dosPath(tree / "system") + "?\xe9\\WP\\wp_sys.ndx\n");
}

#if WP_POSIX_HOST  // resource limits
// The builder under an address-space limit: the smallest limit under which a
// small database builds, found by bisection, plus some room, is far too
// little to sort one bucket of a large database. The sort ends the run with
// "Out of memory", status 0, the old index as it was and nothing left behind.
TEST(RealFaults, NdxbuildOutOfMemoryKeepsTheOldIndex) {
#ifdef WP_ASAN
  GTEST_SKIP() << "the address sanitizer needs more address space than any such limit leaves";
#else
  if (wptest::underEmulator()) GTEST_SKIP() << "qemu-user keeps address-space limits from the host";
  wptest::TempDir base;
  const std::string wp = base / "wp";
  ASSERT_EQ(::mkdir(wp.c_str(), 0755), 0);
  const std::string oldIndex = "an index from an earlier run";
  auto build = [&](long limit) {
    return wptest::runInChild([&]() {
      struct rlimit rl;
      rl.rlim_cur = rl.rlim_max = static_cast<rlim_t>(limit);
      if (::setrlimit(RLIMIT_AS, &rl) != 0) return 121;
      std::string arg = wp;
      char* argv[] = {const_cast<char*>(kNdxbuild.c_str()), arg.data(), nullptr};
      wptest::execProgram(kNdxbuild, argv);
      return 127;
    });
  };
  auto database = [](long records) {
    std::vector<std::string> calls;
    for (long i = 0; i < records; ++i) calls.push_back(ndxexpect::printed("Q%03ld", i));
    return wpbytes::callsignDatabase(calls);
  };

  // Enough records for every allocation a sort makes, in one bucket.
  ASSERT_TRUE(wptest::writeFile(wp + "/wp.sys", database(3000)));
  long fails = 1 << 20;
  long builds = 1L << 30;
  ASSERT_EQ(build(builds).status, 1) << "the builder does not run even with 1 GiB of address space";
  while (builds - fails > (256 << 10)) {
    long mid = fails + (builds - fails) / 2;
    (build(mid).status == 1 ? builds : fails) = mid;
  }

  // 300,000 entries take some 13 MB to sort; the room is 4 MB.
  const std::string db = database(300000);
  ASSERT_TRUE(wptest::writeFile(wp + "/wp.sys", db));
  ASSERT_TRUE(wptest::writeFile(wp + "/wp_sys.ndx", oldIndex));
  const auto before = wptest::snapshot(wp);
  wptest::ChildResult r = build(builds + (4L << 20));
  EXPECT_EQ(r.status, 0) << "limit " << builds;
  const std::string tail = "\n\nOut of memory\n\n";
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
  // The sort takes its memory as the bucket's entries come in: before the
  // tail stands the complete run's console up to a Sorting line of the bucket.
  const std::string shown = r.out.substr(0, r.out.size() - tail.size());
  const std::string complete = ndxexpect::joined(ndxexpect::transcript(db, wp));
  EXPECT_EQ(complete.compare(0, shown.size(), shown), 0) << "not the complete run's console cut short";
  const size_t line = std::string("\rSorting Q      0 ").size();
  ASSERT_GE(shown.size(), line);
  EXPECT_EQ(shown.rfind("\rSorting Q "), shown.size() - line) << "does not end with a Sorting line of the bucket";
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(wptest::snapshot(wp), before);
#endif
}
#endif

}  // namespace
