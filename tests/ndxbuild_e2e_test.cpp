// SPDX-License-Identifier: GPL-2.0-or-later
// The built ndxbuild program on small generated databases: its console, byte
// for byte, the index it writes and its exit status, for complete runs and for
// the fatal ends (which leave the old index as it was and nothing behind).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/ndxbuild_expect.h"
#include "tests/test_support.h"
#include "tests/wp_bytes.h"
#if WP_POSIX_HOST
#include <unistd.h>
#endif

namespace {

using ndxexpect::banner;
using ndxexpect::inputPathShown;
using ndxexpect::outputPathShown;

const std::string kProgram = std::string(WP_BIN_DIR) + "/ndxbuild";
const std::string kFailure = "Failure opening or accessing file\n";
const std::string kOldIndex = "an index from an earlier run";

class NdxbuildE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(base.path().empty());
    wp = base / "wp";
    ASSERT_EQ(::mkdir(wp.c_str(), 0755), 0);
  }
  wptest::ChildResult run(const std::vector<std::string>& args, const wptest::ChildOptions& o = {}) {
    return wptest::runProgram(kProgram, args, o);
  }
  // A complete run over `db`: the console and the index as worked out.
  void expectCompleteRun(const std::string& db, const std::string& arg, const std::string& indexPath) {
    wptest::ChildResult r = run({arg});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, ndxexpect::joined(ndxexpect::transcript(db, arg)));
    EXPECT_EQ(r.err, "");
    const std::string index = wptest::readFile(indexPath);
    EXPECT_EQ(index, ndxexpect::expectedIndex(db));
  }
#if WP_POSIX_HOST
  // Lets an unprivileged child into the tree (mkdtemp made it private).
  bool openTreeToNobody() {
    ::chmod(base.path().c_str(), 0755);
    return wptest::nobodyCanAccess(wp, X_OK) && wptest::nobodyCanAccess(kProgram, X_OK);
  }
#endif
  wptest::TempDir base;
  std::string wp;
};

TEST_F(NdxbuildE2E, NoArgumentPrintsTheUsageOnly) {
  wptest::ChildOptions inWp;
  inWp.workingDirectory = wp;
  wptest::ChildResult r = run({}, inWp);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "Improper usage\n"
            "WP Path must be supplied as an arguement\n"
            "Example: NDXGEN D:\\FBB\\SYSTEM\\WP\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(wptest::listFolder(wp).empty());
}

TEST_F(NdxbuildE2E, EmptyDatabase) {
  for (size_t size : {size_t(0), size_t(193)}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(wptest::writeFile(wp + "/wp.sys", std::string(size, 'K')));
    ASSERT_TRUE(wptest::writeFile(wp + "/wp_sys.ndx", kOldIndex));
    wptest::ChildResult r = run({wp});
    EXPECT_EQ(r.status, 1);
    std::string sorting;
    for (char c : std::string("0ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
      sorting += std::string("\nSorting ") + c + "\rSorting " + c + "      0 ";
    }
    EXPECT_EQ(r.out, banner() + "\n\nReading  " + inputPathShown(wp) + "\n\nRecords        0\nWriting  " +
                         outputPathShown(wp) + "\n\n" + sorting + "\nTotal records written 0\n");
    EXPECT_EQ(wptest::readFile(wp + "/wp_sys.ndx"), "");
    EXPECT_EQ(wptest::listFolder(wp), (std::vector<std::string>{"wp.sys", "wp_sys.ndx"}));
  }
}

TEST_F(NdxbuildE2E, ProgressLinesFor250Records) {
  std::vector<std::string> calls;
  for (long i = 0; i < 250; ++i) calls.push_back(ndxexpect::printed("Q%ldXY", i % 10) + ndxexpect::printed("%ld", i / 10));
  const std::string db = wpbytes::callsignDatabase(calls) + std::string(100, 'z');  // a part record is ignored
  ASSERT_TRUE(wptest::writeFile(wp + "/wp.sys", db));
  wptest::ChildResult r = run({wp});
  EXPECT_NE(r.out.find("\n\nReading  " + inputPathShown(wp) +
                       "\n\nRecords      100\rRecords      200\rRecords      250\nWriting  "),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nSorting Q\rSorting Q     50 \rSorting Q    250 \nSorting R"), std::string::npos);
  EXPECT_NE(r.out.find("\nTotal records written 250\n"), std::string::npos);
  expectCompleteRun(db, wp, wp + "/" + ndxexpect::newIndexName());
}

// A run of 450 'Q' records: progress 50, 250, 450, and the repeated keys of
// the three groups of 200 resolved by the last group that holds them.
TEST_F(NdxbuildE2E, BucketOf450Entries) {
  std::vector<std::string> calls;
  int kSeen = 0;
  std::vector<int32_t> recordOfK(451);
  for (int i = 0; kSeen < 450; ++i) {
    if (i % 4 == 3) {
      calls.push_back(ndxexpect::printed("W%ld", i));
      continue;
    }
    ++kSeen;
    std::string c = ndxexpect::printed("Q%ldQ", kSeen);
    if (kSeen == 10 || kSeen == 250 || kSeen == 260) c = "QA1ABCD";
    if (kSeen == 150 || kSeen == 190) c = "QA1ABCE";  // the same key: QA1ABC
    if (kSeen == 5 || kSeen == 300 || kSeen == 420) c = "Q1AB";
    if (kSeen == 6 || kSeen == 205) c = "q1ab";  // lower case: its own key
    recordOfK[size_t(kSeen)] = static_cast<int32_t>(calls.size());
    calls.push_back(c);
  }
  const std::string db = wpbytes::callsignDatabase(calls);
  ASSERT_TRUE(wptest::writeFile(wp + "/wp.sys", db));
  wptest::ChildResult r = run({wp});
  EXPECT_NE(r.out.find("\nSorting Q\rSorting Q     50 \rSorting Q    250 \rSorting Q    450 \nSorting R"),
            std::string::npos);
  expectCompleteRun(db, wp, wp + "/" + ndxexpect::newIndexName());
  const std::string index = wptest::readFile(wp + "/" + ndxexpect::newIndexName());
  auto numberOf = [&](const std::string& key) {
    for (size_t i = 0; i + 10 <= index.size(); i += 10) {
      if (index.compare(i, 6, key) == 0) {
        return static_cast<int32_t>(static_cast<unsigned char>(index[i + 6]) |
                                    static_cast<unsigned char>(index[i + 7]) << 8);
      }
    }
    return -1;
  };
  // Keys 10th, 250th, 260th and 150th, 190th: QA1ABC occurs in groups 1 and 2.
  EXPECT_EQ(numberOf("QA1ABC"), recordOfK[250]);
  EXPECT_EQ(numberOf(std::string("Q1AB\0\0", 6)), recordOfK[420]);
  EXPECT_EQ(numberOf(std::string("q1ab\0\0", 6)), recordOfK[205]);
  // In the 'Q' run the upper-case keys come first, q1ab last.
  size_t kStart = index.find(std::string("Q1AB\0\0", 6));
  size_t lower = index.find(std::string("q1ab\0\0", 6));
  ASSERT_NE(lower, std::string::npos);
  EXPECT_LT(kStart, lower);
  EXPECT_EQ(index[lower + 10], 'W');  // no 'R' keys: the 'W' run follows
}

// Every kind of first byte, 7-character callsigns, remains behind a NUL,
// keys that fit no run, and enough records for blocks to go to the swap file.
TEST_F(NdxbuildE2E, MixedDatabaseMatchesTheRules) {
  std::mt19937 rng(11);
  const std::string firsts = std::string("QqWwAaZz09\x80\xff:?[`{\x7f", 18) + std::string(1, '\0');
  const std::string rest = std::string("AB19 \x01\xe9", 7) + std::string(2, '\0');
  for (size_t count : {size_t(3000), size_t(14000)}) {
    SCOPED_TRACE(count);
    // Ordinary callsigns first, as many as the layout is told from.
    std::vector<std::string> calls;
    for (long i = 0; i < 64; ++i) calls.push_back(ndxexpect::printed("QX%03ld", i));
    for (size_t i = 0; i < count; ++i) {
      std::string c(7, '\0');
      c[0] = firsts[rng() % firsts.size()];
      for (size_t j = 1; j < 7; ++j) c[j] = rest[rng() % (count > 5000 ? 3 : rest.size())];
      calls.push_back(c);
    }
    const std::string db = wpbytes::callsignDatabase(calls);
    ASSERT_TRUE(wptest::writeFile(wp + "/wp.sys", db));
    expectCompleteRun(db, wp, wp + "/" + ndxexpect::newIndexName());
    EXPECT_EQ(wptest::listFolder(wp), ndxexpect::wpSysAndNewIndex());
  }
}

TEST_F(NdxbuildE2E, SecondArgumentIsIgnored) {
  const std::string db = wpbytes::callsignDatabase({"QL1ABC", "Q5XYZ", "QL1ABC"});
  ASSERT_TRUE(wptest::writeFile(wp + "/wp.sys", db));
  const std::string other = base / "other";
  ASSERT_EQ(::mkdir(other.c_str(), 0755), 0);
  ASSERT_TRUE(wptest::writeFile(other + "/wp.sys", wpbytes::callsignDatabase({"Q4AAA"})));
  wptest::ChildResult one = run({wp});
  const std::string index = wptest::readFile(wp + "/" + ndxexpect::newIndexName());
  wptest::ChildResult two = run({wp, other, "third"});
  EXPECT_EQ(two.status, 1);
  EXPECT_EQ(two.out, one.out);
  EXPECT_EQ(wptest::readFile(wp + "/" + ndxexpect::newIndexName()), index);
  EXPECT_EQ(index, ndxexpect::expectedIndex(db));
  EXPECT_EQ(wptest::listFolder(other), std::vector<std::string>{"wp.sys"});
}

// The messages show the paths as this build's BBS spells them (DOS: the
// argument upper-cased and a backslash; Linux: the argument as given and a
// slash); the files are found whatever their case, a new index gets the
// program's spelling and an old one is replaced under its own.
TEST_F(NdxbuildE2E, LowerCaseArgumentAndFileNames) {
  const std::string db = wpbytes::callsignDatabase({"QN4ZZ", "0Q1A", "qa3xyz"});
  const std::string lower = base / "wpdir";
  ASSERT_EQ(::mkdir(lower.c_str(), 0755), 0);
  ASSERT_TRUE(wptest::writeFile(lower + "/wp.sys", db));
  wptest::ChildResult r = run({lower});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, ndxexpect::joined(ndxexpect::transcript(db, lower)));
  const bool system = formats::ownBbsProfile().systemSpelledPaths;
  EXPECT_NE(r.out.find(system ? "Reading  " + lower + "/wp.sys\n" : "Reading  " + ndxexpect::upperCased(lower) + "\\WP.SYS\n"),
            std::string::npos);
  EXPECT_EQ(wptest::listFolder(lower), ndxexpect::wpSysAndNewIndex());
  EXPECT_EQ(wptest::readFile(lower + "/" + ndxexpect::newIndexName()), ndxexpect::expectedIndex(db));

  // By way of another name: Windows keeps a name whose case alone changes.
  const std::string other = system ? "WP_SYS.NDX" : "wp_sys.ndx";
  ASSERT_EQ(::rename((lower + "/" + ndxexpect::newIndexName()).c_str(), (lower + "/renamed").c_str()), 0);
  ASSERT_EQ(::rename((lower + "/renamed").c_str(), (lower + "/" + other).c_str()), 0);
  ASSERT_TRUE(wptest::writeFile(lower + "/wp.sys", db + wpbytes::callsignRecord("QK2AB")));
  // An argument with a separator at its end (on Linux), or a drive letter
  // and backslashes, as a DOS user would write the path.
  std::string arg = lower + "/";
  if (!system) {
    arg = lower.size() > 1 && lower[1] == ':' ? lower : "d:" + lower;
    for (char& c : arg) {
      if (c == '/') c = '\\';
    }
  }
  r = run({arg});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Reading  " + ndxexpect::inputPathShown(arg) + "\n"), std::string::npos);
  EXPECT_NE(r.out.find("Writing  " + ndxexpect::outputPathShown(arg) + "\n\n"), std::string::npos);
  if (system) {
    EXPECT_NE(r.out.find("Reading  " + lower + "/wp.sys\n"), std::string::npos);  // one slash
  }
  std::vector<std::string> names{"wp.sys", other};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(wptest::listFolder(lower), names);
  EXPECT_EQ(wptest::readFile(lower + "/" + other), ndxexpect::expectedIndex(db + wpbytes::callsignRecord("QK2AB")));
}

// Ends where the old index must stay as it was and nothing may be left behind.
TEST_F(NdxbuildE2E, MissingOrUnreadableDatabase) {
  ASSERT_TRUE(wptest::writeFile(wp + "/wp_sys.ndx", kOldIndex));
  auto before = wptest::snapshot(wp);
  wptest::ChildResult r = run({wp});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, banner() + "Unable to open " + inputPathShown(wp) + " for reading\n" + kFailure);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(wptest::snapshot(wp), before);

  // A folder where the database should be cannot be opened as one.
  ASSERT_EQ(::mkdir((wp + "/WP.SYS").c_str(), 0755), 0);
  before = wptest::snapshot(wp);
  r = run({wp});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, banner() + "Unable to open " + inputPathShown(wp) + " for reading\n" + kFailure);
  EXPECT_EQ(wptest::snapshot(wp), before);
  ::rmdir((wp + "/WP.SYS").c_str());

#if WP_POSIX_HOST  // /proc
  // A database that opens but whose first read fails: the process's own
  // memory file, which refuses reads at address 0.
  ASSERT_EQ(::symlink("/proc/self/mem", (wp + "/wp.sys").c_str()), 0);
  before = wptest::snapshot(wp);
  r = run({wp});
  if (r.out.find("Unable to open") != std::string::npos) GTEST_SKIP() << "/proc/self/mem cannot be opened here";
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, banner() + "Unable to read from file " + inputPathShown(wp) + ".\n" + kFailure);
  EXPECT_EQ(wptest::snapshot(wp), before);
#endif
}

// 248 characters fit the path buffers with "\WP_SYS.NDX"; 249 are refused
// before anything is opened.
TEST_F(NdxbuildE2E, ArgumentLength) {
  const std::string db = wpbytes::callsignDatabase({"QA1XYZ"});
  for (size_t length : {size_t(248), size_t(249)}) {
    SCOPED_TRACE(length);
    const std::string folder = base.path() + "/" + std::string(length - base.path().size() - 1, length % 2 ? 'b' : 'a');
    ASSERT_EQ(folder.size(), length);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(wptest::writeFile(folder + "/wp.sys", db));
    ASSERT_TRUE(wptest::writeFile(folder + "/wp_sys.ndx", kOldIndex));
    auto before = wptest::snapshot(folder);
    wptest::ChildResult r = run({folder});
    if (length == 248) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, ndxexpect::joined(ndxexpect::transcript(db, folder)));
      EXPECT_EQ(wptest::readFile(folder + "/wp_sys.ndx"), ndxexpect::expectedIndex(db));
      continue;
    }
    EXPECT_EQ(r.status, 0);
    // The banner, one line of refusal, the closing line; no stage began.
    ASSERT_GT(r.out.size(), banner().size() + kFailure.size());
    EXPECT_EQ(r.out.substr(0, banner().size()), banner());
    EXPECT_EQ(r.out.substr(r.out.size() - kFailure.size()), kFailure);
    std::string refusal = r.out.substr(banner().size(), r.out.size() - banner().size() - kFailure.size());
    EXPECT_EQ(std::count(refusal.begin(), refusal.end(), '\n'), 1) << refusal;
    EXPECT_EQ(refusal.back(), '\n');
    EXPECT_EQ(refusal.find("Reading"), std::string::npos);
    EXPECT_EQ(refusal.find("Unable to open"), std::string::npos);
    EXPECT_EQ(wptest::snapshot(folder), before);
  }
}

#if WP_POSIX_HOST  // set-uid
// A WP folder nobody may write to. The store's blocks stay in memory, in
// its working space for a small database and in extended memory for a
// larger one, so neither needs a swap file: the run goes on to the index,
// which cannot be made. Nothing changes either way.
TEST_F(NdxbuildE2E, ReadOnlyFolder) {
  const std::string small = wpbytes::callsignDatabase({"QA3ABC", "QH2XYZ", "QX1ABC"});
  ASSERT_TRUE(wptest::writeFile(wp + "/wp.sys", small));
  ASSERT_TRUE(wptest::writeFile(wp + "/wp_sys.ndx", kOldIndex));
  if (!openTreeToNobody()) GTEST_SKIP() << "an unprivileged user cannot reach the test folder or the program";
  wptest::ChildOptions unprivileged;
  unprivileged.unprivileged = true;

  // 32 full blocks of one bucket: the 32nd is the first the working space cannot hold.
  std::vector<std::string> calls;
  for (int i = 0; i < 32 * 200; ++i) calls.push_back(ndxexpect::printed("Q%03ld", long{i}));
  const std::string large = wpbytes::callsignDatabase(calls);
  for (const std::string* db : {&small, &large}) {
    SCOPED_TRACE(db->size());
    ASSERT_EQ(::chmod(wp.c_str(), 0755), 0);
    ASSERT_TRUE(wptest::writeFile(wp + "/wp.sys", *db));
    ASSERT_EQ(::chmod(wp.c_str(), 0555), 0);
    auto before = wptest::snapshot(wp);
    std::string upToWriting;
    for (const ndxexpect::Piece& p : ndxexpect::transcript(*db, wp)) {
      upToWriting += p.text;
      if (p.stage == ndxexpect::Stage::kWritingHeader) break;
    }
    wptest::ChildResult r = run({wp}, unprivileged);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, upToWriting + "Unable to open " + outputPathShown(wp) + " for writing\n" + kFailure);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(wptest::snapshot(wp), before);
  }
  ASSERT_EQ(::chmod(wp.c_str(), 0755), 0);
}
#endif

#if WP_POSIX_HOST  // set-uid
// An index that cannot be opened for writing (a file of another user, or a
// folder in its place): the message names the index, nothing else changes.
TEST_F(NdxbuildE2E, IndexCannotBeCreated) {
  const std::string db = wpbytes::callsignDatabase({"QM5AAA", "QA9ZZ", "QX1ABC"});
  ASSERT_TRUE(wptest::writeFile(wp + "/wp.sys", db));
  std::vector<ndxexpect::Piece> pieces = ndxexpect::transcript(db, wp);
  std::string upToWriting;
  for (const ndxexpect::Piece& p : pieces) {
    upToWriting += p.text;
    if (p.stage == ndxexpect::Stage::kWritingHeader) break;
  }
  const std::string expected = upToWriting + "Unable to open " + outputPathShown(wp) + " for writing\n" + kFailure;

  ASSERT_EQ(::mkdir((wp + "/wp_sys.ndx").c_str(), 0755), 0);
  auto before = wptest::snapshot(wp);
  wptest::ChildResult r = run({wp});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(wptest::snapshot(wp), before);
  ::rmdir((wp + "/wp_sys.ndx").c_str());

  ASSERT_TRUE(wptest::writeFile(wp + "/wp_sys.ndx", kOldIndex));
  ::chmod((wp + "/wp_sys.ndx").c_str(), 0444);
  if (!openTreeToNobody()) GTEST_SKIP() << "an unprivileged user cannot reach the test folder or the program";
  ASSERT_EQ(::chmod(wp.c_str(), 0777), 0);  // the swap file can be made; the index cannot be written
  before = wptest::snapshot(wp);
  wptest::ChildOptions unprivileged;
  unprivileged.unprivileged = true;
  r = run({wp}, unprivileged);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(wptest::snapshot(wp), before);
}
#endif

#if WP_POSIX_HOST  // owners, modes and symbolic links
// The new index takes the place of the old one as the old one stood: with its
// owner, group and mode (a run as root for a BBS of another user), and
// through a symbolic link, which stays, the file it points to replaced.
TEST_F(NdxbuildE2E, ReplacedIndexKeepsWhatTheOldOneHad) {
  const std::string db = wpbytes::callsignDatabase({"QX1ABC", "QX2BBS", "QX0ZZ"});
  ASSERT_TRUE(wptest::writeFile(wp + "/wp.sys", db));
  const std::string index = wp + "/wp_sys.ndx";

  if (::geteuid() == 0) {
    ASSERT_TRUE(wptest::writeFile(index, kOldIndex));
    ASSERT_EQ(::chown(index.c_str(), wptest::kNobody, wptest::kNoGroup), 0);
    ASSERT_EQ(::chmod(index.c_str(), 0660), 0);
    expectCompleteRun(db, wp, index);
    struct stat st;
    ASSERT_EQ(::stat(index.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, wptest::kNobody);
    EXPECT_EQ(st.st_gid, wptest::kNoGroup);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(wptest::listFolder(wp), (std::vector<std::string>{"wp.sys", "wp_sys.ndx"}));
    ASSERT_EQ(::unlink(index.c_str()), 0);
  }

  const std::string store = base / "store";
  ASSERT_EQ(::mkdir(store.c_str(), 0755), 0);
  ASSERT_TRUE(wptest::writeFile(store + "/real.ndx", kOldIndex));
  ASSERT_EQ(::chmod((store + "/real.ndx").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("../store/real.ndx", index.c_str()), 0);
  expectCompleteRun(db, wp, store + "/real.ndx");
  char target[256] = {};
  ASSERT_GT(::readlink(index.c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "../store/real.ndx");
  struct stat st;
  ASSERT_EQ(::stat((store + "/real.ndx").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(wptest::listFolder(wp), (std::vector<std::string>{"wp.sys", "wp_sys.ndx"}));
  EXPECT_EQ(wptest::listFolder(store), (std::vector<std::string>{"real.ndx"}));
}

// The temporary index is made new: a link planted under its name (by whoever
// may write the WP folder) must not have a run overwrite the file it names,
// and what a killed run left there goes.
TEST_F(NdxbuildE2E, TheTemporaryIndexIsNeverAnOldFileOrALink) {
  const std::string db = wpbytes::callsignDatabase({"QX1ABC", "QX2BBS", "QX0ZZ"});
  ASSERT_TRUE(wptest::writeFile(wp + "/wp.sys", db));
  const std::string victim = base / "victim";
  ASSERT_TRUE(wptest::writeFile(victim, "not an index"));
  ASSERT_EQ(::symlink(victim.c_str(), (wp + "/" + ndxexpect::newIndexName() + ".tmp").c_str()), 0);
  expectCompleteRun(db, wp, wp + "/" + ndxexpect::newIndexName());
  EXPECT_EQ(wptest::readFile(victim), "not an index");
  struct stat st;
  ASSERT_EQ(::lstat((wp + "/" + ndxexpect::newIndexName()).c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));

  ASSERT_TRUE(wptest::writeFile(wp + "/" + ndxexpect::newIndexName() + ".tmp", "left by a killed run"));
  expectCompleteRun(db, wp, wp + "/" + ndxexpect::newIndexName());
  EXPECT_EQ(wptest::listFolder(wp), ndxexpect::wpSysAndNewIndex());
}
#endif

#if WP_POSIX_HOST  // resource limits
// The disk fills while the index is written (the file size limit stands in
// for it): mid-way, at the first write of 16,380 bytes, and at the last write.
TEST_F(NdxbuildE2E, DiskFullWhileWritingTheIndex) {
  struct Case {
    int stations;
    long limit;
  } cases[] = {{2000, 10000}, {2000, 0}, {100, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stations);
    std::vector<std::string> calls;
    for (long i = 0; i < c.stations; ++i) calls.push_back(ndxexpect::printed("%c%03ld", char('A' + i % 26), i));
    const std::string db = wpbytes::callsignDatabase(calls);
    ASSERT_TRUE(wptest::writeFile(wp + "/wp.sys", db));
    ASSERT_TRUE(wptest::writeFile(wp + "/wp_sys.ndx", kOldIndex));
    auto before = wptest::snapshot(wp);
    // The console up to the write that fails: the one of the bucket whose
    // entries take the count past 1,638, or the last one after the total.
    std::vector<ndxexpect::Piece> pieces = ndxexpect::transcript(db, wp);
    std::vector<std::vector<ndxexpect::RunEntry>> runs = ndxexpect::runsOf(db);
    size_t written = 0;
    int failingRun = -1;
    for (int run = 0; run < 27 && failingRun < 0; ++run) {
      written += runs[size_t(run)].size();  // all keys distinct here
      if (written > 1638) failingRun = run;
    }
    std::string expected;
    int sortingRun = -1;
    for (const ndxexpect::Piece& p : pieces) {
      if (p.text.rfind("\nSorting ", 0) == 0) ++sortingRun;
      if (failingRun >= 0 && sortingRun > failingRun) break;
      expected += p.text;
    }
    expected += "Unable to write to output file.\n" + kFailure;
    wptest::ChildOptions limited;
    limited.fileSizeLimit = c.limit;
    wptest::ChildResult r = run({wp}, limited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(wptest::snapshot(wp), before);
  }
}
#endif

}  // namespace
