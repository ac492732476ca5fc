// SPDX-License-Identifier: GPL-2.0-or-later
// The one 16,384-byte transfer buffer: whole 194-byte records out of wp.sys,
// taken a fill at a time as the reading stage takes them, and 10-byte entries
// into the index in writes of 16,380 bytes; a step that fails says so and
// leaves the old index as it was.
#include "ndxbuild/transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "host/fault.h"
#include "tests/test_support.h"

namespace {

constexpr size_t kRecord = 194;

std::string patterned(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

std::string entryBytes(int n) {
  std::string e(10, '\0');
  for (size_t i = 0; i < 10; ++i) e[i] = static_cast<char>((n * 13 + int(i)) & 0xFF);
  return e;
}

// Every whole record, each fill's taken at once; empty when a refill failed.
std::string readAll(ndxbuild::Transfer& t, bool& failed) {
  std::string out;
  failed = false;
  for (;;) {
    size_t count = 0;
    const unsigned char* records = t.recordRun(kRecord, count);
    if (records == nullptr) {
      failed = true;
      return out;
    }
    if (count == 0) return out;
    out.append(reinterpret_cast<const char*>(records), count * kRecord);
    t.recordsTaken(count, kRecord);
  }
}

// Makes the entries `first` to `first + count - 1`, up to `perRoom` in each
// room the buffer gives; false when a room could not be had.
bool makeEntries(ndxbuild::Transfer& t, int first, int count, size_t perRoom, std::string& made) {
  for (int n = first; n < first + count;) {
    size_t fit = 0;
    unsigned char* room = t.entryRoom(fit);
    if (room == nullptr) return false;
    size_t take = std::min({fit, perRoom, size_t(first + count - n)});
    for (size_t i = 0; i < take; ++i, ++n) {
      std::string e = entryBytes(n);
      std::memcpy(room + i * 10, e.data(), 10);
      made += e;
    }
    t.entriesMade(take);
  }
  return true;
}

long writesRecorded() {
  long writes = 0;
  for (const host::RecordedOperation& op : host::recordedOperations()) writes += op.kind == host::FileOperation::kWrite;
  return writes;
}

class TransferTest : public ::testing::Test {
 protected:
  void TearDown() override {
    host::injectFault(0, 0);
    host::recordOperations(false);
  }
  wptest::TempDir dir;
};

TEST_F(TransferTest, HandsOutWholeRecordsOnly) {
  const size_t sizes[] = {0,     1,     193,   194,   195,       388,       16296,     16297,
                          16383, 16384, 16385, 16490, 16490 + 1, 194 * 170, 32768 + 5, 194 * 1000 + 100};
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    const std::string bytes = patterned(size);
    ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", bytes));
    ndxbuild::Transfer t;
    ASSERT_EQ(t.openInput(dir / "WP.SYS"), ndxbuild::FatalEnd::kNone);
    bool failed = true;
    EXPECT_EQ(readAll(t, failed), bytes.substr(0, size / kRecord * kRecord));
    EXPECT_FALSE(failed);
    size_t count = 1;
    EXPECT_NE(t.recordRun(kRecord, count), nullptr);  // stays exhausted
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(t.bufferedBytes(), size % kRecord);
  }
}

// Exactly 16,384 bytes: one read fills the buffer with 84 records and 88 bytes,
// one refill reads nothing, and the 88 bytes are dropped.
TEST_F(TransferTest, InputOfExactlyOneBuffer) {
  ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", patterned(16384)));
  host::injectFault(0, 0);  // restarts the operation count
  ndxbuild::Transfer t;
  ASSERT_EQ(t.openInput(dir / "WP.SYS"), ndxbuild::FatalEnd::kNone);
  EXPECT_EQ(host::fileOperationCount(), 2);  // open, first fill
  EXPECT_EQ(t.bufferedBytes(), 16384u);
  size_t count = 0;
  ASSERT_NE(t.recordRun(kRecord, count), nullptr);
  EXPECT_EQ(count, 84u);
  t.recordsTaken(count, kRecord);
  EXPECT_EQ(host::fileOperationCount(), 2);
  EXPECT_EQ(t.bufferedBytes(), 88u);
  ASSERT_NE(t.recordRun(kRecord, count), nullptr);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(host::fileOperationCount(), 3);
  EXPECT_EQ(t.bufferedBytes(), 88u);
}

// Each refill reads as much as the buffer has room for: right after one, the
// buffer holds 16,384 bytes from the next record on, or all that is left.
TEST_F(TransferTest, RefillsFillTheBuffer) {
  for (size_t size : {size_t(194 * 10000 + 57), size_t(16384 * 7), size_t(194 * 84 * 5)}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", patterned(size)));
    host::injectFault(0, 0);
    ndxbuild::Transfer t;
    ASSERT_EQ(t.openInput(dir / "WP.SYS"), ndxbuild::FatalEnd::kNone);
    size_t handedOut = 0;
    long reads = host::fileOperationCount();
    for (;;) {
      size_t count = 0;
      ASSERT_NE(t.recordRun(kRecord, count), nullptr);
      if (host::fileOperationCount() != reads) {
        reads = host::fileOperationCount();
        const size_t left = size - handedOut;
        ASSERT_EQ(t.bufferedBytes(), left < 16384 ? left : 16384) << "record " << handedOut / kRecord;
      }
      if (count == 0) break;
      t.recordsTaken(count, kRecord);
      handedOut += count * kRecord;
    }
    EXPECT_EQ(handedOut, size / kRecord * kRecord);
    // One read per 16,384 - 193 bytes at the least, and one more that finds the end.
    EXPECT_LE(reads - 1, long(size / (16384 - 193)) + 2);
  }
}

// Entries collect in the buffer: 1,638 fit (16,380 bytes), the 1,639th makes
// a write of those first, whether they are made one by one or as many as fit
// at a time. The old index stays as it was until closeOutput.
TEST_F(TransferTest, WritesInPiecesOf16380Bytes) {
  struct Case {
    int entries;
    long writesBeforeClose;
    size_t bufferedAtEnd;
  } cases[] = {
      {0, 0, 0},     {1, 0, 10},    {1637, 0, 16370}, {1638, 0, 16380},
      {1639, 1, 10}, {3276, 1, 16380}, {3277, 2, 10}, {5000, 3, 5000 * 10 - 3 * 16380},
  };
  for (size_t perRoom : {size_t(1), size_t(7), SIZE_MAX}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.entries << " entries, up to " << perRoom << " a room");
      ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", ""));
      ASSERT_TRUE(wptest::writeFile(dir / "wp_sys.ndx", "the old index"));
      ndxbuild::Transfer t;
      ASSERT_EQ(t.openInput(dir / "WP.SYS"), ndxbuild::FatalEnd::kNone);
      t.closeInput();
      ASSERT_TRUE(t.openOutput(dir / "WP_SYS.NDX"));
      host::recordOperations(true);
      std::string expected;
      ASSERT_TRUE(makeEntries(t, 0, c.entries, perRoom, expected));
      EXPECT_EQ(writesRecorded(), c.writesBeforeClose);
      EXPECT_EQ(t.bufferedBytes(), c.bufferedAtEnd);
      EXPECT_EQ(wptest::readFile(dir / "wp_sys.ndx"), "the old index");
      ASSERT_TRUE(t.closeOutput());
      EXPECT_EQ(writesRecorded(), c.writesBeforeClose + 1);
      host::recordOperations(false);
      EXPECT_EQ(wptest::readFile(dir / "wp_sys.ndx"), expected);
      // The index took the place of the old one: nothing else is left.
      EXPECT_EQ(wptest::listFolder(dir.path()), (std::vector<std::string>{"wp.sys", "wp_sys.ndx"}));
    }
  }
}

TEST_F(TransferTest, NewIndexGetsTheProgramsSpelling) {
  ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", ""));
  ndxbuild::Transfer t;
  ASSERT_EQ(t.openInput(dir / "WP.SYS"), ndxbuild::FatalEnd::kNone);
  t.closeInput();
  ASSERT_TRUE(t.openOutput(dir / "WP_SYS.NDX"));
  std::string made;
  ASSERT_TRUE(makeEntries(t, 0, 1, 1, made));
  ASSERT_TRUE(t.closeOutput());
  EXPECT_EQ(wptest::listFolder(dir.path()), (std::vector<std::string>{"WP_SYS.NDX", "wp.sys"}));
  EXPECT_EQ(wptest::readFile(dir / "WP_SYS.NDX"), made);
}

// Every file operation of a whole pass failing in turn: the step that meets
// it says so in the builder's words and gives false or null, and once the
// Transfer is gone the folder holds the old index as it was and nothing else.
// A failed close of the input is not examined.
TEST_F(TransferTest, AFailingStepSaysSo) {
  const std::string db = patterned(kRecord * 200 + 5);
  ASSERT_TRUE(wptest::writeFile(dir / "wp.sys", db));
  ASSERT_TRUE(wptest::writeFile(dir / "wp_sys.ndx", "the old index"));
  const auto before = wptest::snapshot(dir.path());
  const std::string in = dir / "WP.SYS";
  const std::string out = dir / "WP_SYS.NDX";
  const std::vector<std::string> lines = {
      "Unable to open " + in + " for reading\n",
      "Unable to read from file " + in + ".\n",
      "Unable to read from input file.\n",
      "Unable to open " + out + " for writing\n",
      "Unable to write to output file.\n",
  };
  std::vector<bool> seen(lines.size(), false);
  int completed = 0;
  long n = 1;
  for (; n < 200; ++n) {
    SCOPED_TRACE(n);
    std::string console;
    std::string made;
    const char* step = nullptr;
    {
      ndxbuild::Transfer t;
      wptest::StdoutCapture capture;
      host::injectFault(n, EIO);
      bool failed = false;
      if (t.openInput(in) != ndxbuild::FatalEnd::kNone) {
        step = "openInput";
      } else if (readAll(t, failed), failed) {
        step = "recordRun";
      } else {
        t.closeInput();
        if (!t.openOutput(out)) {
          step = "openOutput";
        } else if (!makeEntries(t, 0, 3000, SIZE_MAX, made)) {
          step = "entryRoom";
        } else if (!t.closeOutput()) {
          step = "closeOutput";
        }
      }
      console = capture.take();
    }
    long operations = host::fileOperationCount();
    host::injectFault(0, 0);
    if (operations < n) break;  // the fault never fired: every operation was tried
    if (step == nullptr) {
      ++completed;
      EXPECT_EQ(console, "");
      EXPECT_EQ(wptest::readFile(dir / "wp_sys.ndx"), made);
      ASSERT_TRUE(wptest::writeFile(dir / "wp_sys.ndx", "the old index"));
      continue;
    }
    size_t line = 0;
    while (line < lines.size() && console != lines[line]) ++line;
    ASSERT_LT(line, lines.size()) << step << " printed: " << console;
    seen[line] = true;
    EXPECT_EQ(wptest::snapshot(dir.path()), before) << step;
  }
  EXPECT_LT(n, 200);
  EXPECT_EQ(seen, std::vector<bool>(lines.size(), true));
  EXPECT_GE(completed, 1);
}

}  // namespace
