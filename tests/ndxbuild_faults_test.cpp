// Every file operation of a whole builder run failing in turn, through the
// host layer's fault seam, each run in a child process: the run ends with the
// failure the stage reports, status 0, the old index byte for byte as it was and no temporary or swap file left; or,
// for a failure the builder does not examine, it completes as usual.
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "host/fault.h"
#include "ndxbuild/ndxbuild.h"
#include "tests/ndxbuild_expect.h"
#include "tests/test_support.h"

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
    calls.push_back(ndxexpect::printed(i % 3 ? "K%ld" : "%ld", i));
  }
  const std::string db = ndxexpect::database(calls);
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
      ndxbuild::resetBuilder();  // a run in this process (Windows) starts afresh too
      host::injectFault(n, EIO);
      int status = ndxbuild::runNdxbuild(2, argv);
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
    ndxbuild::resetBuilder();
    host::injectFault(0, 0);
    return ndxbuild::runNdxbuild(2, argv);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, complete);
}

}  // namespace
