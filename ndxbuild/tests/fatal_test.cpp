// SPDX-License-Identifier: GPL-2.0-or-later
// The three fatal ends, met in a run inside this process: the run returns
// status 0 after its closing line, on the console the caller gave, with the
// old index as it was, no temporary or swap file left and no file open.
#include "ndxbuild/fatal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "formats/ascii.h"
#include "formats/record_layout.h"
#include "host/fault.h"
#include "ndxbuild/ndxbuild.h"
#include "tests/test_support.h"

namespace {

void keep(void* context, std::string_view text) { static_cast<std::string*>(context)->append(text); }

// 9,000 194-byte records in one bucket: more blocks than the working space holds.
std::string database() {
  const formats::WpLayout& layout = formats::layoutOfTimeWidth(4).database;
  std::string db;
  for (int i = 0; i < 9000; ++i) {
    std::string record(layout.recordSize, '\0');
    std::string call = "Q";  // appended: GCC 12 misreads "literal" + a temporary
    call += std::to_string(i) + "X";
    std::memcpy(&record[layout.callsignOffset], call.data(), call.size());
    db += record;
  }
  return db;
}

// The first operation of `kind` on a path holding `part` in a clean run.
long firstOperation(const std::string& wp, const ndxbuild::RunSeams& seams, host::FileOperation kind,
                    const char* part) {
  std::string ignored;
  host::recordOperations(true);
  ndxbuild::buildIndex(wp, formats::kDosBbs, {keep, &ignored}, seams);
  long at = 0;
  const auto& ops = host::recordedOperations();
  for (size_t i = 0; i < ops.size() && at == 0; ++i) {
    if (ops[i].kind == kind && formats::upperCasedAscii(ops[i].path).find(part) != std::string::npos) at = long(i) + 1;
  }
  host::recordOperations(false);
  return at;
}

TEST(FatalEnds, ReturnWithTheirClosingLine) {
  wptest::TempDir dir;
  ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", database()));
  struct Case {
    const char* name;
    uint64_t extendedBudget;
    size_t sortMemoryLimit;
    host::FileOperation kind;  // the operation failed, when `part` is set
    const char* part;
    const char* tail;
  } cases[] = {
      {"file access", ndxbuild::kExtendedBudget, SIZE_MAX, host::FileOperation::kWrite, "WP_SYS.NDX",
       "Unable to write to output file.\nFailure opening or accessing file\n"},
      {"block load", 0, SIZE_MAX, host::FileOperation::kRead, ".SWP", "Unable to load block\n"},
      {"out of memory", ndxbuild::kExtendedBudget, 1000, host::FileOperation::kRead, nullptr,
       "\n\nOut of memory\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(wptest::writeFile(dir / "wp_sys.ndx", "the old index"));
    const auto before = wptest::snapshot(dir.path());
    ndxbuild::RunSeams seams;
    seams.store.extendedBudget = c.extendedBudget;
    seams.sortMemoryLimit = c.sortMemoryLimit;
    long faultAt = 0;
    if (c.part != nullptr) {
      faultAt = firstOperation(dir.path(), seams, c.kind, c.part);
      ASSERT_GT(faultAt, 0);
      ASSERT_TRUE(wptest::writeFile(dir / "wp_sys.ndx", "the old index"));
    }
    std::string console;
    wptest::StdoutCapture standardOutput;
    host::injectFault(faultAt, EIO);
    const int status = ndxbuild::buildIndex(dir.path(), formats::kDosBbs, {keep, &console}, seams);
    host::injectFault(0, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(standardOutput.take(), "");  // every line went where the caller said
    ASSERT_GE(console.size(), std::strlen(c.tail));
    EXPECT_EQ(console.substr(console.size() - std::strlen(c.tail)), c.tail);
    EXPECT_EQ(console.rfind("\n\nNDXBUILD.EXE version 0.2\n", 0), 0u);
    EXPECT_EQ(wptest::snapshot(dir.path()), before);
#if WP_POSIX_HOST  // /proc shows the open files
    EXPECT_TRUE(wptest::openFilesUnder(dir.path()).empty());
#endif
  }
}

// A run after a fatal end starts afresh in the same process and completes.
TEST(FatalEnds, TheNextRunCompletes) {
  wptest::TempDir dir;
  ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", database()));
  ndxbuild::RunSeams tight;
  tight.sortMemoryLimit = 1000;
  std::string console;
  ASSERT_EQ(ndxbuild::buildIndex(dir.path(), formats::kDosBbs, {keep, &console}, tight), 0);
  console.clear();
  EXPECT_EQ(ndxbuild::buildIndex(dir.path(), formats::kDosBbs, {keep, &console}), 1);
  EXPECT_NE(console.find("\nTotal records written 9000\n"), std::string::npos);
  EXPECT_EQ(wptest::readFile(dir / "WP_SYS.NDX").size(), 90000u);
}

}  // namespace
