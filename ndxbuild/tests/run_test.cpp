// SPDX-License-Identifier: GPL-2.0-or-later
// The builder's state belongs to its run: runs in one process, each after a
// run that ended early through a fatal end (the exit hook brings control
// back, as the Windows tests and the fuzz harness do), give what a run in a
// process of its own gives, and leave the process's new handler as it was.
#include "ndxbuild/ndxbuild.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "formats/ascii.h"
#include "formats/bbs_profile.h"
#include "formats/record_layout.h"
#include "host/console.h"
#include "host/fault.h"
#include "host/file.h"
#include "tests/bbs_wp_files.h"
#include "tests/ndxbuild_expect.h"
#include "tests/test_support.h"

namespace {

struct RunEnded {
  int status;
};
[[noreturn]] void throwRunEnded(int status) { throw RunEnded{status}; }

// 9,000 194-byte records: most in one bucket, so its blocks leave the
// working space; some keys repeated across groups of 200.
std::string database() {
  const formats::WpLayout& layout = formats::layoutOfTimeWidth(4).database;
  std::string db;
  for (int i = 0; i < 9000; ++i) {
    std::string record(layout.recordSize, '\0');
    std::string call(1, i % 9 == 0 ? 'A' : 'Q');
    call += std::to_string(i % 7000);
    call += 'X';
    std::memcpy(&record[layout.callsignOffset], call.data(), call.size());
    db += record;
  }
  return db;
}

struct Outcome {
  int status;
  std::string console;
};

Outcome runInProcess(const std::string& wp, const ndxbuild::RunSeams& seams, long faultAt,
                     const formats::BbsProfile& profile = formats::ownBbsProfile()) {
  std::string arg = wp;
  char name[] = "ndxbuild";
  char* argv[] = {name, arg.data(), nullptr};
  Outcome o{};
  wptest::StdoutCapture capture;
  host::setExitHook(throwRunEnded);
  host::injectFault(faultAt, EIO);
  try {
    o.status = ndxbuild::runNdxbuild(2, argv, profile, seams);
  } catch (const RunEnded& ended) {
    o.status = ended.status;
  }
  host::injectFault(0, 0);
  host::setExitHook(nullptr);
  o.console = capture.take();
  return o;
}

TEST(NdxbuildRun, EachRunStartsAfresh) {
  wptest::TempDir dir;
  const std::string db = database();
  ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", db));
  const std::string wp = dir.path();

  struct Case {
    const char* name;
    uint64_t extendedBudget;  // 0: the blocks go to the swap file
    // The failing operation of the run before: the first of this kind on a
    // path with this in it (in capitals, as Windows spells it), after the
    // first `skip` of them.
    host::FileOperation kind;
    const char* path;
    int skip;
  };
  const Case cases[] = {
      {"a later read fails, blocks in extended memory", ndxbuild::kExtendedBudget, host::FileOperation::kRead,
       "WP.SYS", 1},
      {"a later read fails, blocks on disk", 0, host::FileOperation::kRead, "WP.SYS", 1},
      {"the swap file's first write fails", 0, host::FileOperation::kWrite, ".SWP", 0},
      {"the swap file's first read fails", 0, host::FileOperation::kRead, ".SWP", 0},
      {"the index's first write fails", ndxbuild::kExtendedBudget, host::FileOperation::kWrite, ".NDX", 0},
  };
  std::new_handler before = std::get_new_handler();
  const Outcome clean = runInProcess(wp, {}, 0);
  ASSERT_EQ(clean.status, 1);
  const std::string index = wptest::readFile(dir / ndxexpect::newIndexName());
  ASSERT_EQ(index.size() % 10, 0u);
  ASSERT_GT(index.size(), 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ndxbuild::RunSeams seams;
    seams.store.extendedBudget = c.extendedBudget;
    host::recordOperations(true);
    ASSERT_EQ(runInProcess(wp, seams, 0).status, 1);
    long faultAt = 0;
    int skip = c.skip;
    const auto& ops = host::recordedOperations();
    for (size_t i = 0; i < ops.size() && faultAt == 0; ++i) {
      if (ops[i].kind == c.kind && formats::upperCasedAscii(ops[i].path).find(c.path) != std::string::npos && skip-- == 0) faultAt = long(i) + 1;
    }
    host::recordOperations(false);
    ASSERT_GT(faultAt, 0);
    Outcome failed = runInProcess(wp, seams, faultAt);
    EXPECT_EQ(failed.status, 0);
    EXPECT_NE(failed.console, clean.console);
    EXPECT_EQ(std::get_new_handler(), before);
    Outcome again = runInProcess(wp, seams, 0);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.console, clean.console);
    EXPECT_EQ(wptest::readFile(dir / ndxexpect::newIndexName()), index);
    EXPECT_EQ(std::get_new_handler(), before);
    EXPECT_EQ(wptest::listFolder(dir.path()), ndxexpect::wpSysAndNewIndex());
#if WP_POSIX_HOST  // /proc shows the open files
    EXPECT_TRUE(wptest::openFilesUnder(dir.path()).empty());
#endif
  }
}

// Either BBS's builder on one machine: the Linux BBS's tells the 202-byte
// records of a 64-bit BBS from the file, the DOS BBS's reads 194 bytes
// whatever the file holds, as that BBS would.
TEST(NdxbuildRun, EachBbsProfileReadsItsBbsLayout) {
  wptest::TempDir dir;
  const formats::WpLayout& wide = formats::kLayout202.database;
  std::string db;
  for (const char* call : {"Q1AB", "Q2AB", "Q3AB"}) {
    std::string record(wide.recordSize, '\0');
    std::memcpy(&record[wide.callsignOffset], call, std::strlen(call));
    db += record;
  }
  ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", db));
  ASSERT_EQ(runInProcess(dir.path(), {}, 0, formats::kLinuxBbs).status, 1);
  const std::string wide202 = wptest::readFile(dir / ndxexpect::newIndexName());
  ASSERT_EQ(wide202.size(), 30u);
  EXPECT_EQ(wide202.substr(0, 4) + wide202.substr(10, 4) + wide202.substr(20, 4), "Q1ABQ2ABQ3AB");
  ASSERT_EQ(runInProcess(dir.path(), {}, 0, formats::kDosBbs).status, 1);
  const std::string dos = wptest::readFile(dir / ndxexpect::newIndexName());
  // Only record 0 starts where a 194-byte record does; the others read as free.
  EXPECT_NE(dos.find("Q1AB"), std::string::npos);
  EXPECT_EQ(dos.find("Q2AB"), std::string::npos);
  EXPECT_EQ(dos.find("Q3AB"), std::string::npos);
}

// Each BBS's builder names the files as its system spells them: the DOS one
// the folder upper-cased and a backslash, the Linux one the folder as given
// and one slash; both find the same files and write the same index.
TEST(NdxbuildRun, EachBbsProfileSpellsItsPaths) {
  wptest::TempDir dir;
  const formats::WpLayout& narrow = formats::kLayout194.database;
  std::string record(narrow.recordSize, '\0');
  std::memcpy(&record[narrow.callsignOffset], "Q1AB", 4);
  ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", record + record));
  struct Case {
    const formats::BbsProfile* profile;
    std::string argument, reading, writing;
  };
  const std::string folder = dir.path();
  const Case cases[] = {
      {&formats::kLinuxBbs, folder, folder + "/wp.sys", folder + "/wp_sys.ndx"},
      {&formats::kLinuxBbs, folder + "/", folder + "/wp.sys", folder + "/wp_sys.ndx"},
      {&formats::kDosBbs, folder, formats::upperCasedAscii(folder) + "\\WP.SYS",
       formats::upperCasedAscii(folder) + "\\WP_SYS.NDX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile->name + (" " + c.argument));
    const Outcome o = runInProcess(c.argument, {}, 0, *c.profile);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.console.find("\n\nReading  " + c.reading + "\n"), std::string::npos) << o.console;
    EXPECT_NE(o.console.find("Writing  " + c.writing + "\n\n"), std::string::npos) << o.console;
    EXPECT_EQ(wptest::readFile(dir / ndxexpect::newIndexName()), std::string("Q1AB\0\0\0\0\0\0", 10));
  }
}

// A program that makes the index inside itself may read and write in larger
// transfers than the builder's own: the index is the same, byte for byte,
// written or collected in memory, with records and entries cut anywhere. A
// size smaller than the builder's own is taken as that.
TEST(NdxbuildRun, TheSameIndexInTransfersOfAnySize) {
  wptest::TempDir dir;
  bbsfiles::Generator generate(2027);
  bbsfiles::Shape shape{&formats::kLayout202, 8000, bbsfiles::Stale::kPrintable, bbsfiles::Free::kScattered, 77};
  ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", generate.file(shape)));
  ndxbuild::CallerChoices choices;
  choices.layout = &formats::kLayout202;
  ASSERT_EQ(ndxbuild::buildIndex(dir.path(), formats::ownBbsProfile(), ndxbuild::Console{}, {}, choices), 1);
  const std::string index = wptest::readFile(dir / ndxexpect::newIndexName());
  ASSERT_GT(index.size(), 2 * ndxbuild::kIoBufferSize);
  for (size_t ioSize : {size_t{0}, size_t{201}, size_t{16384 + 97}, size_t{256 * 1024}, size_t{1024 * 1024}}) {
    SCOPED_TRACE(ioSize);
    choices.ioSize = ioSize;
    choices.inMemory = nullptr;
    ASSERT_TRUE(wptest::writeFile(dir / ndxexpect::newIndexName(), ""));
    ASSERT_EQ(ndxbuild::buildIndex(dir.path(), formats::ownBbsProfile(), ndxbuild::Console{}, {}, choices), 1);
    EXPECT_EQ(wptest::readFile(dir / ndxexpect::newIndexName()), index);
    std::string inMemory;
    choices.inMemory = &inMemory;
    ASSERT_EQ(ndxbuild::buildIndex(dir.path(), formats::ownBbsProfile(), ndxbuild::Console{}, {}, choices), 1);
    EXPECT_EQ(inMemory, index);
  }
}

}  // namespace
