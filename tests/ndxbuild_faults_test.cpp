// SPDX-License-Identifier: GPL-2.0-or-later
// Every file operation of a whole builder run failing in turn, through the
// host layer's fault seam, each run in a child process: the run ends with the
// failure the stage reports, status 0, the old index byte for byte as it was and no temporary or swap file left; or,
// for a failure the builder does not examine, it completes as usual. Then the
// builder's memory refused through the seams of the block store and the sort.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/fault.h"
#include "ndxbuild/ndxbuild.h"
#include "ndxbuild/sort_emit.h"
#include "tests/ndxbuild_expect.h"
#include "tests/test_support.h"
#include "tests/wp_bytes.h"

namespace {

using ndxexpect::Stage;

const std::string kFailure = "Failure opening or accessing file\n";
constexpr int kFaultNeverFired = 42;

struct Tail {
  const char* kind;
  std::string text;
  std::set<Stage> after;  // the stages whose pieces it may follow
  int status;
};

TEST(NdxbuildFaults, EveryFailingOperation) {
  wptest::TempDir base;
  const std::string wp = base / "wp";
  ASSERT_EQ(::mkdir(wp.c_str(), 0755), 0);
  // Enough records for several refills, blocks in the swap file and more
  // than one write of the index.
  std::vector<std::string> calls;
  for (long i = 0; i < 7000; ++i) {
    calls.push_back(ndxexpect::printed(i % 3 ? "Q%03ld" : "%03ld", i));  // 3 or more: callsigns that tell the layout
  }
  const std::string db = wpbytes::callsignDatabase(calls);
  ASSERT_TRUE(wptest::writeFile(wp + "/wp.sys", db));
  const std::string oldIndex = "an index from an earlier run";
  ASSERT_TRUE(wptest::writeFile(wp + "/wp_sys.ndx", oldIndex));
  const auto before = wptest::snapshot(wp);

  const std::vector<ndxexpect::Piece> pieces = ndxexpect::transcript(db, wp);
  const std::string complete = ndxexpect::joined(pieces);
  const std::string in = ndxexpect::inputPathShown(wp);
  const std::string out = ndxexpect::outputPathShown(wp);
  const std::vector<Tail> tails = {
      {"open input", "Unable to open " + in + " for reading\n" + kFailure, {Stage::kBanner}, 0},
      {"first read", "Unable to read from file " + in + ".\n" + kFailure, {Stage::kBanner}, 0},
      {"later read", "Unable to read from input file.\n" + kFailure, {Stage::kReading}, 0},
      {"block", "Unable to load block\n", {Stage::kReading, Stage::kSorting}, 0},
      {"create output", "Unable to open " + out + " for writing\n" + kFailure, {Stage::kWritingHeader}, 0},
      {"write", "Unable to write to output file.\n" + kFailure, {Stage::kSorting, Stage::kTotal}, 0},
      // A swap file that cannot be made, or a window that cannot be written
      // to it, leaves the store with no new block.
      {"no new block", "\n\nOut of memory\n\n", {Stage::kReading}, 0},
  };

  std::set<std::string> seen;
  int completed = 0;
  long n = 1;
  for (; n < 5000; ++n) {
    SCOPED_TRACE(n);
    wptest::ChildResult r = wptest::runInChild([&]() {
      std::string arg = wp;
      char name[] = "ndxbuild";
      char* argv[] = {name, arg.data(), nullptr};
      ndxbuild::RunSeams seams;
      seams.store.extendedBudget = 0;  // the store's blocks beyond its working space go to disk
      host::injectFault(n, EIO);
      int status = ndxbuild::runNdxbuild(2, argv, seams);
      return host::fileOperationCount() < n ? kFaultNeverFired : status;
    });
    if (r.status == kFaultNeverFired) break;
    EXPECT_EQ(r.err, "");
    if (r.status == 1) {
      // A failure whose outcome is not examined, such as closing the input.
      ++completed;
      EXPECT_EQ(r.out, complete);
      EXPECT_EQ(wptest::readFile(wp + "/wp_sys.ndx"), ndxexpect::expectedIndex(db));
      EXPECT_EQ(wptest::listFolder(wp), (std::vector<std::string>{"wp.sys", "wp_sys.ndx"}));
      ASSERT_TRUE(wptest::writeFile(wp + "/wp_sys.ndx", oldIndex));
      continue;
    }
    // The console is a complete run's cut after some piece, then the tail
    // of a failure that can happen at that point.
    std::string kind;
    std::string prefix;
    for (size_t k = 0; k <= pieces.size() && kind.empty(); ++k) {
      if (k > 0) prefix += pieces[k - 1].text;
      if (r.out.compare(0, prefix.size(), prefix) != 0) break;
      if (k == 0) continue;
      for (const Tail& t : tails) {
        if (t.after.count(pieces[k - 1].stage) != 0 && r.out.size() == prefix.size() + t.text.size() &&
            r.out.compare(prefix.size(), std::string::npos, t.text) == 0) {
          kind = t.kind;
          EXPECT_EQ(r.status, t.status) << kind;
        }
      }
    }
    EXPECT_FALSE(kind.empty()) << "unexpected console:\n" << r.out;
    seen.insert(kind);
    EXPECT_EQ(wptest::snapshot(wp), before) << kind;
  }
  EXPECT_LT(n, 5000);
  std::set<std::string> all;
  for (const Tail& t : tails) all.insert(t.kind);
  EXPECT_EQ(seen, all);
  EXPECT_GE(completed, 1);

  // And with no fault the same run completes.
  wptest::ChildResult r = wptest::runInChild([&]() {
    std::string arg = wp;
    char name[] = "ndxbuild";
    char* argv[] = {name, arg.data(), nullptr};
    ndxbuild::RunSeams seams;
    seams.store.extendedBudget = 0;
    host::injectFault(0, 0);
    return ndxbuild::runNdxbuild(2, argv, seams);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, complete);
}

// A run of the builder on `wp` in a child, after `prepare` has set its seams.
wptest::ChildResult runBuilder(const std::string& wp, const std::function<void(ndxbuild::RunSeams&)>& prepare) {
  return wptest::runInChild([&]() {
    std::string arg = wp;
    char name[] = "ndxbuild";
    char* argv[] = {name, arg.data(), nullptr};
    ndxbuild::RunSeams seams;
    prepare(seams);
    return ndxbuild::runNdxbuild(2, argv, seams);
  });
}

constexpr uint64_t kStretch = 31 * 2004;  // the store's window of blocks
constexpr int kMediaWrong = 43;

// The console up to and including the first piece that starts with `text`.
std::string upToPiece(const std::vector<ndxexpect::Piece>& pieces, const std::string& text) {
  std::string s;
  for (const ndxexpect::Piece& p : pieces) {
    s += p.text;
    if (p.text.rfind(text, 0) == 0) break;
  }
  return s;
}

class NdxbuildMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    wp = base / "wp";
    ASSERT_EQ(::mkdir(wp.c_str(), 0755), 0);
    ASSERT_TRUE(wptest::writeFile(wp + "/wp_sys.ndx", oldIndex));
  }
  void useDatabase(const std::vector<std::string>& calls) {
    db = wpbytes::callsignDatabase(calls);
    ASSERT_TRUE(wptest::writeFile(wp + "/wp.sys", db));
    before = wptest::snapshot(wp);
  }
  wptest::TempDir base;
  std::string wp;
  std::string db;
  const std::string oldIndex = "an index from an earlier run";
  std::map<std::string, std::string> before;
};

// Blocks in the working space, in extended memory and on disk, as the extended
// budget allows: the console and the index are the same whatever holds them.
TEST_F(NdxbuildMemory, EveryMediumGivesTheSameIndex) {
  std::vector<std::string> calls;
  for (long i = 0; i < 40000; ++i) calls.push_back(ndxexpect::printed(i % 5 ? "Q%ldX" : "%ld", i * 7919 % 40000));
  useDatabase(calls);
  const std::string console = ndxexpect::joined(ndxexpect::transcript(db, wp));
  struct Case {
    uint64_t budget;
    bool extended, disk;
  };
  std::string inMemory;
  for (Case c : {Case{ndxbuild::kExtendedBudget, true, false}, Case{2 * kStretch, true, true}, Case{0, false, true}}) {
    SCOPED_TRACE(c.budget);
    wptest::ChildResult r = wptest::runInChild([&]() {
      std::string arg = wp;
      char name[] = "ndxbuild";
      char* argv[] = {name, arg.data(), nullptr};
      ndxbuild::BlockStoreStats s{};
      ndxbuild::RunSeams seams;
      seams.store.extendedBudget = c.budget;
      seams.storeStats = &s;
      int status = ndxbuild::runNdxbuild(2, argv, seams);
      bool media = s.blocks == 200 && s.workingBlocks > 0 && (s.extendedBlocks > 0) == c.extended &&
                   (s.diskBlocks > 0) == c.disk && s.workingBlocks + s.extendedBlocks + s.diskBlocks == s.blocks;
      return media ? status : kMediaWrong;
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, console);
    const std::string index = wptest::readFile(wp + "/wp_sys.ndx");
    EXPECT_EQ(index, ndxexpect::expectedIndex(db));
    if (inMemory.empty()) inMemory = index;  // the first case holds every block in memory
    EXPECT_EQ(index, inMemory);
    EXPECT_EQ(wptest::listFolder(wp), (std::vector<std::string>{"wp.sys", "wp_sys.ndx"}));
  }
}

// Extended memory refused (its budget spent, or its allocation failing) and
// the swap file unmakeable: no medium takes the first block that leaves the
// working space, which is out of memory; the old index stays as it was.
TEST_F(NdxbuildMemory, NoMediumTakesTheBlock) {
  std::vector<std::string> calls;
  for (long i = 0; i < 32 * 200; ++i) calls.push_back(ndxexpect::printed("QX%ld", i));
  useDatabase(calls);
  // Which file operation makes the swap file.
  long swapCreate = 0;
  {
    wptest::ChildResult r = wptest::runInChild([&]() {
      std::string arg = wp;
      char name[] = "ndxbuild";
      char* argv[] = {name, arg.data(), nullptr};
      ndxbuild::RunSeams seams;
      seams.store.extendedBudget = 0;
      host::recordOperations(true);
      ndxbuild::runNdxbuild(2, argv, seams);
      const auto& ops = host::recordedOperations();
      for (size_t i = 0; i < ops.size(); ++i) {
        if (ops[i].kind == host::FileOperation::kCreate && ops[i].path.find(".SWP") != std::string::npos) {
          return static_cast<int>(i + 1);
        }
      }
      return 0;
    });
    swapCreate = r.status;
  }
  ASSERT_GT(swapCreate, 0);
  ASSERT_TRUE(wptest::writeFile(wp + "/wp_sys.ndx", oldIndex));
  before = wptest::snapshot(wp);
  // The 6,400th record fills the 32nd block, the first that must leave.
  const std::string expected =
      upToPiece(ndxexpect::transcript(db, wp), "Records     6300\r") + "\n\nOut of memory\n\n";
  static int allowed = 0;
  const std::function<void(ndxbuild::RunSeams&)> refusals[] = {
      [](ndxbuild::RunSeams& seams) { seams.store.extendedBudget = 0; },
      [](ndxbuild::RunSeams& seams) {
        allowed = 1;  // the working space only
        seams.store.allocator = [](size_t bytes) { return allowed-- > 0 ? std::malloc(bytes) : nullptr; };
      },
  };
  for (const auto& refuse : refusals) {
    wptest::ChildResult r = runBuilder(wp, [&](ndxbuild::RunSeams& seams) {
      refuse(seams);
      host::injectFault(swapCreate, EACCES);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(wptest::snapshot(wp), before);
  }
}

// A store whose working space cannot be had cannot start: its own message and
// status 255, nothing written.
TEST_F(NdxbuildMemory, StoreThatCannotStart) {
  useDatabase({"QX1ABC", "QX2ABC"});
  wptest::ChildResult r =
      runBuilder(wp, [](ndxbuild::RunSeams& seams) { seams.store.allocator = [](size_t) -> void* { return nullptr; }; });
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, ndxexpect::banner() + "Could not initialize virtual memory manager.\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(wptest::snapshot(wp), before);
}

// The sort's memory grows as a bucket's entries come in (those held in
// memory, then each block): when it is refused, the Sorting lines of the
// buckets before and of the runs of this bucket that fit stand before
// "Out of memory". The limit counts a node's bytes for each entry (16 on a
// 64-bit machine, 12 on a 32-bit one), twice that for a bucket of 2048
// entries or more, which is sorted through a scratch as large.
TEST_F(NdxbuildMemory, SortRefusedWithinABucket) {
  std::vector<std::string> calls;
  const struct {
    char letter;
    long entries;
  } buckets[] = {{'0', 150}, {'A', 450}, {'D', 3000}, {'Q', 9000}};
  for (const auto& b : buckets) {
    for (long i = 0; i < b.entries; ++i) calls.push_back(b.letter + ndxexpect::printed("X%ld", i));
  }
  useDatabase(calls);
  const std::vector<ndxexpect::Piece> pieces = ndxexpect::transcript(db, wp);
  constexpr size_t node = sizeof(ndxbuild::SortNode);
  const struct {
    size_t limit;
    const char* last;  // the last piece printed
  } cases[] = {
      {150 * node - 1, "\nSorting 0"},  // not even the entries held in memory
      {450 * node - 1, "\rSorting A    250 "},
      {1000 * 2 * node, "\rSorting D   1000 "},
      {1200 * 2 * node - 1, "\rSorting D   1000 "},
      {6200 * 2 * node, "\rSorting Q   6200 "},
      {9000 * 2 * node - 1, "\rSorting Q   8800 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last + 1);
    wptest::ChildResult r = runBuilder(wp, [&](ndxbuild::RunSeams& seams) { seams.sortMemoryLimit = c.limit; });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, upToPiece(pieces, c.last) + "\n\nOut of memory\n\n");
    EXPECT_EQ(wptest::snapshot(wp), before);
  }
  // Room for the largest bucket is enough.
  wptest::ChildResult r = runBuilder(wp, [](ndxbuild::RunSeams& seams) { seams.sortMemoryLimit = 9000 * 2 * sizeof(ndxbuild::SortNode); });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, ndxexpect::joined(pieces));
}

}  // namespace
